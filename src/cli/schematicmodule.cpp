/*
 * Gives the schematic-find command its module table: loaded once from the PARVIX_SCHEMATIC_MODULE
 * module when that is defined, else read from the entry linked into the tool.
 */
#include "schematicmodule.h"

#ifdef PARVIX_SCHEMATIC_MODULE
#include "commandmodule.h"
#endif

namespace parvix::cli {

#ifdef PARVIX_SCHEMATIC_MODULE

const SchematicModule& schematicModule() {
    static const SchematicModule& module =
        loadModuleTable<SchematicModule>(PARVIX_SCHEMATIC_MODULE, kSchematicModuleEntry,
                                         QStringLiteral("schematic-find"), PARVIX_BUILD_KEY);
    return module;
}

#else

const SchematicModule& schematicModule() {
    return *parvixSchematicModule(PARVIX_BUILD_KEY);
}

#endif

} // namespace parvix::cli
