/*
 * Without a dialog, input is accepted only when the model has a neutral entry selected.
 */
#include "interaction.h"

#include "io/choicemodel.h"

namespace parvix {

bool Interaction::chooseInputs(ChoiceModel& model) {
    return model.neutralSelected() >= 0;
}

} // namespace parvix
