#pragma once

#include "studio/app/effectpacks.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class StudioContext;

// Lists the effect packs the studio finds, adds pack files, starts the
// marketplace and puts a pack on the scene in Preview through the owner.
class EffectPacksWindow : public QDialog
{
    Q_OBJECT
public:
    EffectPacksWindow(const StudioContext &context, QWidget *parent = nullptr);

    std::function<bool(const EffectPacks::Pack &, QString *why)> applyPack;
    std::function<bool(QString *why)> openMarketplace;

    void refresh();
    bool addPackFile(const QString &path);
    bool applyRow(int row);
    QList<EffectPacks::Pack> packs() const { return m_packs; }
    int currentRow() const;
    QString description() const;
    QString status() const;

    // Starts the marketplace program beside this one, detached.
    static bool startMarketplace(const QStringList &arguments, QString *why);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPackInfo();
    void showStatus(const QString &text, bool success);
    void apply();

    const StudioContext &m_context;
    QList<EffectPacks::Pack> m_packs;
    QListWidget *m_list = nullptr;
    QLabel *m_info = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_apply = nullptr;
};
