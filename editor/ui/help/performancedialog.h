#pragma once

#include "editor/app/performancesettings.h"
#include "editor/model/editorcontext.h"

#include <QDialog>
#include <QFutureWatcher>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;
class QTreeWidget;

namespace editor {

// How the editor uses the computer: decoding, encoding, threads, caches
// and rendering, beside a survey of the machine and live figures. Edits a
// copy; the caller stores settings() after OK.
class PerformanceDialog : public QDialog
{
    Q_OBJECT
public:
    // The settings, decoder figures and frame-cache figures come through the
    // context; without one, the empty context's (defaults, empty caches).
    PerformanceDialog(const QString &projectPath, const QString &exportPath,
                      std::shared_ptr<const EditorContext> context = {}, QWidget *parent = nullptr);
    ~PerformanceDialog() override;

    PerformanceSettings settings() const;

    // "512 MB", "1.5 GB", "20 GB".
    static QString sizeText(qint64 mb);

    QComboBox *decodingBox() const { return m_decodingBox; }
    QComboBox *cardBox() const { return m_cardBox; }
    QComboBox *encoderBox() const { return m_encoderBox; }
    QLabel *availableLabel() const { return m_availableLabel; }
    QLabel *nowLabel() const { return m_nowLabel; }
    QSpinBox *threadsSpin() const { return m_threadsSpin; }
    QSpinBox *memoryCacheSpin() const { return m_memoryCacheSpin; }
    QComboBox *scaleBox() const { return m_scaleBox; }
    QLabel *memoryLabel() const { return m_memoryLabel; }
    QCheckBox *diskCacheBox() const { return m_diskCacheBox; }
    QCheckBox *backgroundBox() const { return m_backgroundBox; }
    QLineEdit *cacheFolderEdit() const { return m_cacheFolderEdit; }
    QSpinBox *cacheSizeSpin() const { return m_cacheSizeSpin; }
    QLabel *diskCacheLabel() const { return m_diskCacheLabel; }
    QSpinBox *warnSpin() const { return m_warnSpin; }
    QTreeWidget *storageTree() const { return m_storageTree; }

    void refresh();

private:
    void surveyFinished();

    std::shared_ptr<const EditorContext> m_context;
    QString m_projectPath;
    QString m_exportPath;
    QComboBox *m_decodingBox = nullptr;
    QComboBox *m_cardBox = nullptr;
    QComboBox *m_encoderBox = nullptr;
    QLabel *m_availableLabel = nullptr;
    QLabel *m_nowLabel = nullptr;
    QSpinBox *m_threadsSpin = nullptr;
    QSpinBox *m_memoryCacheSpin = nullptr;
    QComboBox *m_scaleBox = nullptr;
    QLabel *m_memoryLabel = nullptr;
    QCheckBox *m_diskCacheBox = nullptr;
    QCheckBox *m_backgroundBox = nullptr;
    QLineEdit *m_cacheFolderEdit = nullptr;
    QSpinBox *m_cacheSizeSpin = nullptr;
    QLabel *m_diskCacheLabel = nullptr;
    QSpinBox *m_warnSpin = nullptr;
    QTreeWidget *m_storageTree = nullptr;
    QFutureWatcher<QStringList> *m_survey = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace editor
