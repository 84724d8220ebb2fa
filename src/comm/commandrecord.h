#ifndef COMMANDRECORD_H
#define COMMANDRECORD_H

#include <QString>

enum CommandKind { NoCommand = 0, QueryCommand = 1, SetCommand = 2, FixedCommand = 3 };

// One device command and the replies that settle it. The field names follow
// the cell tags of a parameter row that fill them.
class CommandRecord
{
public:
    CommandRecord() = default;
    CommandRecord(const CommandRecord &other) = default;
    CommandRecord &operator=(const CommandRecord &other) = default;

    int check = 0;
    QString name;
    QString value;
    QString description;
    QString command;
    int timeout = 0;
    int timewait = 0;
    QString ackok;
    QString ackerror;
    int id = 0;
    int type = 0;
    int kind = NoCommand;
};

#endif // COMMANDRECORD_H
