#ifndef FIXEDCOMMAND_H
#define FIXEDCOMMAND_H

#include "commandrecord.h"

#include <QString>

// The one-shot commands that the device command buttons and the operation
// steps send: their timing, and the record they prepare.

// Ticks to wait for the answer of a one-shot command.
constexpr int kFixedCommandTimeout = 3000;
// The factory reset and the command list take longer to answer.
constexpr int kSlowFixedCommandTimeout = 10000;
// Ticks of pause after the answer before the step goes on.
constexpr int kFixedCommandTimeWait = 222;

// Fills the record of a one-shot command; id and type stay as they are.
void prepareFixedCommand(CommandRecord &record, const QString &name, const QString &command,
                         int timeout, int timewait, const QString &ackok);

#endif // FIXEDCOMMAND_H
