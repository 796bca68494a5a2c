/*
 * Builds an empty strip without a parent, at least 24 pixels high.
 */
#include "studio/ui/airinfowidget.h"

AirInfoWidget::AirInfoWidget()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("airInfo"));
    setMinimumHeight(24);
}
