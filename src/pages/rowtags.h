#ifndef ROWTAGS_H
#define ROWTAGS_H

#include <QString>

// The cell tags of a parameter or channel row, spelled once for every reader
// and writer of the rows.
inline QString checkTag()
{
    return QStringLiteral("check");
}

inline QString nameTag()
{
    return QStringLiteral("name");
}

inline QString valueTag()
{
    return QStringLiteral("value");
}

inline QString descriptionTag()
{
    return QStringLiteral("description");
}

inline QString commandTag()
{
    return QStringLiteral("command");
}

inline QString timeoutTag()
{
    return QStringLiteral("timeout");
}

inline QString timewaitTag()
{
    return QStringLiteral("timewait");
}

inline QString ackokTag()
{
    return QStringLiteral("ackok");
}

inline QString ackerrorTag()
{
    return QStringLiteral("ackerror");
}

inline QString idTag()
{
    return QStringLiteral("id");
}

inline QString typeTag()
{
    return QStringLiteral("type");
}

#endif // ROWTAGS_H
