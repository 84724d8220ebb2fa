#include "commandrecord.h"

#include "mainwindow.h"

CommandRecord &CommandRecord::operator=(const CommandRecord &other)
{
    check = other.check;
    name = other.name;
    value = other.value;
    description = other.description;
    command = other.command;
    timeout = other.timeout;
    timewait = other.timewait;
    ackok = other.ackok;
    ackerror = other.ackerror;
    id = other.id;
    type = other.type;
    kind = other.kind;
    return *this;
}

// id and type describe the parameter in the framed exchange and survive a clear.
void MainWindow::clearCommandRecord(CommandRecord &record)
{
    record.check = 0;
    record.name.clear();
    record.value.clear();
    record.description.clear();
    record.command.clear();
    record.timeout = 0;
    record.timewait = 0;
    record.ackok.clear();
    record.ackerror.clear();
    record.kind = NoCommand;
}
