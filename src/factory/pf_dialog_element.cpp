/*
 * Holds one factory page's field editors, read through fieldText. NodeName, name, value,
 * description and command go through pattern expansion for the group number. Editor, timeout,
 * timewait, ackok and ackerror come back as typed, and check comes back as a number.
 */
#include "pf_dialog_element.h"

#include "factorypattern.h"
#include "ui_pf_dialog_element.h"

#include <QEvent>

PF_Dialog_Element::PF_Dialog_Element(QWidget *parent, int first, int second)
    : QWidget(parent), ui(new Ui_PF_Dialog_Element), first(first), second(second)
{
    ui->setupUi(this);
}

PF_Dialog_Element::~PF_Dialog_Element()
{
    delete ui;
}

QString PF_Dialog_Element::fieldText(const QString &key, int n) const
{
    // Keys match ignoring case, so "nodename" and "NodeName" give the same field, and the first
    // match wins.
    const auto is = [&key](const char *name) {
        return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("NodeName"))
        return expandPattern(ui->lineEdit->text(), n);
    if (is("Editor"))
        return ui->lineEdit_2->text();
    if (is("check"))
        return QString::number(int(ui->checkBox->checkState()));
    if (is("name"))
        return expandPattern(ui->lineEdit_3->text(), n);
    if (is("value"))
        return expandPattern(ui->lineEdit_4->text(), n);
    if (is("description"))
        return expandPattern(ui->lineEdit_5->text(), n);
    if (is("command"))
        return expandPattern(ui->lineEdit_6->text(), n);
    if (is("timeout"))
        return ui->lineEdit_7->text();
    if (is("timewait"))
        return ui->lineEdit_8->text();
    if (is("ackok"))
        return ui->lineEdit_9->text();
    if (is("ackerror"))
        return ui->lineEdit_10->text();
    return QString();
}

QString PF_Dialog_Element::expandPattern(const QString &text, int n) const
{
    // The global function is qualified with :: because this member of the same name would hide it.
    return ::expandPattern(text, n);
}

void PF_Dialog_Element::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
