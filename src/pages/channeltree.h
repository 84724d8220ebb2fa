#ifndef CHANNELTREE_H
#define CHANNELTREE_H

#include <QString>

// The value a channel row gets when its table is built, chosen by the patterns
// that its raw name (both language halves) contains; empty when none does.
QString channelDefaultValue(const QString &rowName);

#endif // CHANNELTREE_H
