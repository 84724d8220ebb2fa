#ifndef TRANSFERMODE_H
#define TRANSFERMODE_H

// Which way the parameters of the running Load or Save go. The window keeps it
// in transferMode; the ZigBee reply decoder reads it, and needs only QtCore.
enum TransferMode { TransferNone = 0, TransferRead = 1, TransferWrite = 2 };

#endif // TRANSFERMODE_H
