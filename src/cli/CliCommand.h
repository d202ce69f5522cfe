#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

// One brivane-cli command. Each command file registers its commands with a static
// CliRegistrar, so that adding a command never touches main.cpp.
struct CliCommand
{
    QString name;
    QString usage;   // e.g. "dump FILE.tk4 [--json]"
    QString summary; // one line for --help
    // Returns the process exit code. Messages of the core go to standard output.
    std::function<int(const QStringList& args, QTextStream& out)> run;
};

QList<CliCommand>& cliCommands();

struct CliRegistrar
{
    explicit CliRegistrar(CliCommand command) { cliCommands().append(std::move(command)); }
};
