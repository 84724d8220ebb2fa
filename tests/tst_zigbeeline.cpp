// A ZigBee Load over a line as it is in the field: stray bytes and replies
// given again, from a module in time or late by several time-outs.

#include "zigbeerig.h"

#include <QTest>

class tst_ZigbeeLine : public QObject
{
    Q_OBJECT

private slots:
    void troubledLoad_data()
    {
        troubledLoadRows({{LineTrouble::StrayOnce, "stray once"},
                          {LineTrouble::StrayEach, "stray after each"},
                          {LineTrouble::RepeatsEach, "each repeated"}});
    }
    void troubledLoad() { ::troubledLoad(); }
};

QTEST_MAIN(tst_ZigbeeLine)
#include "tst_zigbeeline.moc"
