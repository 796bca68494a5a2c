#include "studio/engine/cameracatalog.h"

#include <QCoreApplication>

CameraCatalog::CameraCatalog()
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("CameraCatalog", text); };
    m_entries = {
        {tr("Webcams"), QStringLiteral("Generic"), QStringLiteral("USB webcam"),
         tr("Plugged in by USB, it is listed under Camera at once; no driver or capture card is needed.")},
        {tr("Camcorders"), QStringLiteral("Generic"), QStringLiteral("HDMI camcorder"),
         tr("Its HDMI output goes into a capture card; choose the card under Camera and switch off the camera's "
            "on-screen display.")},
        {tr("Phones"), QStringLiteral("Any maker"), QStringLiteral("Phone with a streaming app"),
         tr("The app sends by SRT or RTMP: add a camera receiver (IP camera) and type its address into the app.")},
    };
}

const CameraCatalog &CameraCatalog::instance()
{
    static const CameraCatalog catalog; // safe when first asked from several threads
    return catalog;
}
