#include "fixedcommand.h"

void prepareFixedCommand(CommandRecord &record, const QString &name, const QString &command,
                         int timeout, int timewait, const QString &ackok)
{
    record.check = 0;
    record.name = name;
    record.value.clear();
    record.description.clear();
    record.command = command;
    // 0 is the wake-up's "never times out"; below 0 could never run down.
    record.timeout = timeout < 0 ? kFixedCommandTimeout : timeout;
    // The wake-up's pause comes from the model file.
    record.timewait = qMax(timewait, 0);
    record.ackok = ackok;
    record.ackerror = QStringLiteral("ERROR");
    record.kind = FixedCommand;
}
