#include "studio/engine/drawingservices.h"

#include <QThreadPool>

#include <cmath>

QThreadPool &studio3DPool()
{
    // A function-local static is made exactly once, also when several
    // threads ask at the same moment.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(2);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

QString formatAmount(double amount, const QString &currency)
{
    const QString number = amount != std::floor(amount) ? QString::number(amount, 'f', 2)
                                                        : QString::number(amount, 'f', 0);
    if (currency.isEmpty())
        return number;
    if (currency.size() == 1)
        return currency + number;
    return number + QLatin1Char(' ') + currency;
}
