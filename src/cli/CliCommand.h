#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// One brivane-cli command. Each command file registers its commands with a static
// CliRegistrar, so that adding a command never touches main.cpp.
struct CliCommand {
    QString name;
    QString usage; // e.g. "dump FILE.tk4 [--json]"
    QString summary; // one line for --help
    // Returns the process exit code. Results go to out; error messages, the core's
    // messages included, go to standard error (cliErr()).
    std::function<int(const QStringList& args, QTextStream& out)> run;
};

// Standard error, for every message that is not the result asked for.
QTextStream& cliErr();
// Text of a file or a peer made safe for a terminal: when standard output is one,
// control characters are shown as escapes instead of being obeyed.
QString cliPrintable(const QString& text);
// The same, for any stream: escapes always.
QString cliEscaped(const QString& text);

QList<CliCommand>& cliCommands();

// Takes the settings and the data folder of this machine, as the program does at
// start; false, with the reason on standard error, when there is none.
bool cliUseDataFolder();

struct CliRegistrar {
    explicit CliRegistrar(CliCommand command) { cliCommands().append(std::move(command)); }
};
