#include "commandrecord.h"

#include "mainwindow.h"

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
