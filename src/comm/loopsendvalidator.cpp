/*
 * Makes a QIntValidator bounded by kLoopSendMinTicks and kLoopSendMaxTicks, reading numbers in
 * loopSendLocale(); parent owns it.
 */
#include "terminal.h"

#include <QIntValidator>

QValidator *newLoopSendValidator(QObject *parent)
{
    auto *validator = new QIntValidator(kLoopSendMinTicks, kLoopSendMaxTicks, parent);
    validator->setLocale(loopSendLocale());
    return validator;
}
