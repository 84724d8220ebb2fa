#ifndef PF_DIALOG_ELEMENT_H
#define PF_DIALOG_ELEMENT_H

#include <QString>
#include <QWidget>

class QEvent;
class Ui_PF_Dialog_Element;

// One page of the parameter factory: the template of one generated row.
class PF_Dialog_Element : public QWidget
{
    Q_OBJECT
public:
    // The two numbers are kept for callers that pass them; nothing reads them.
    PF_Dialog_Element(QWidget *parent, int first, int second);
    ~PF_Dialog_Element() override;

    // The text this page gives for a row field (key ignoring case: "NodeName",
    // "Editor", "check", "name", ..., "ackerror"); empty for unknown keys.
    QString fieldText(const QString &key, int n) const;
    QString expandPattern(const QString &text, int n) const;

    Ui_PF_Dialog_Element *ui;
    int first;
    int second;

protected:
    void changeEvent(QEvent *event) override;
};

#endif // PF_DIALOG_ELEMENT_H
