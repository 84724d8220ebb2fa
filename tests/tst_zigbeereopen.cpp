// A ZigBee Load cut by a Close, and a fresh Load once the port is open again
// on the same line, from a module in time or late by several time-outs.

#include "zigbeerig.h"

#include <QTest>

class tst_ZigbeeReopen : public QObject
{
    Q_OBJECT

private slots:
    void troubledLoad_data()
    {
        troubledLoadRows(
            {{LineTrouble::Reopen, "reopened"},
             {LineTrouble::ReopenByCommunication, "reopened by way of Communication"}});
    }
    void troubledLoad() { ::troubledLoad(); }
};

QTEST_MAIN(tst_ZigbeeReopen)
#include "tst_zigbeereopen.moc"
