#pragma once

// A whole run of a program of ours (parvix-cli, a copy of it) as a script makes it.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace parvix::test {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

/// Runs `program` with `args` to its end, with `environment` added to the test's own.
inline ToolRun runTool(const QString& program, const QStringList& args,
                       const QProcessEnvironment& environment = {}) {
    QProcess p;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(environment);
    p.setProcessEnvironment(all);
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace parvix::test
