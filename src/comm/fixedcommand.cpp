#include "fixedcommand.h"

void prepareFixedCommand(CommandRecord &record, const QString &name, const QString &command,
                         int timeout, int timewait, const QString &ackok)
{
    record.check = 0;
    record.name = name;
    record.value.clear();
    record.description.clear();
    record.command = command;
    record.timeout = qMax(timeout, 0);
    // The wake-up's pause comes from the model file.
    record.timewait = qMax(timewait, 0);
    record.ackok = ackok;
    record.ackerror = QStringLiteral("ERROR");
    record.kind = FixedCommand;
}
