// The "Database" tab: the table count and pragma values read on every connect, the
// buttons that change them, the integrity check and VACUUM.
#pragma once

#include "app/ParteVentana.h"

class QLabel;
class QPushButton;
class QToolButton;

class ParteBase : public ParteVentana {
public:
    ParteBase(MarcoVentana &marco, const ComponentesVentana &c);

    QWidget *widget() const override { return TabSheetDataBase; }
    QVector<PaginaParte> paginas() const override;
    // Blanks the labels and reads them again; the commands that change the file itself
    // (auto_vacuum, page_size, Vacuum) follow whether it can be written.
    void alConectar() override;

    // Blanks the tab's labels.
    void LimpiarInfoBase();
    void RefrescarInfoBase();
    // Hides the two pragma buttons that only work on a database without tables, once
    // the tables list holds one.
    void OcultarBotonesPragma();
    // Flips an on/off pragma and returns the value written.
    QString CambiarPragmaBooleano(const QString &nombre);
    void BCambiarCountChangesClick();
    void BCambiarFullColumnNamesClick();
    void BCambiarShortColumnNamesClick();
    void BCambiarAutoVacuumClick();
    void BCambiarSynchronousClick();
    void BCambiarPageSizeClick();
    void MostrarCambiarPragma(const QString &nombre, const QString &actual, const QStringList &valores, bool textual);
    void BIntegrityCheckClick();
    void BVacuumClick();
    void EjecutarVacuum();

    // ---- Controls (objectNames as the members) ----
    QWidget *TabSheetDataBase = nullptr;
    QLabel *LabelTotalTables = nullptr;
    QLabel *LabelSynchronous = nullptr;
    QLabel *LabelCountChanges = nullptr;
    QLabel *LabelAutoVacuum = nullptr;
    QLabel *LabelPageSize = nullptr;
    QLabel *LabelSchemaVersion = nullptr;
    QLabel *LabelFullColumnNames = nullptr;
    QLabel *LabelShortColumnNames = nullptr;
    QLabel *LabelCacheSize = nullptr;
    QLabel *LabelDefaultCacheSize = nullptr;
    QLabel *LabelUserVersion = nullptr;
    QToolButton *BCambiarSynchronous = nullptr;
    QToolButton *BCambiarCountChanges = nullptr;
    QToolButton *BCambiarAutoVacuum = nullptr;
    QToolButton *BCambiarPageSize = nullptr;
    QToolButton *BCambiarFullColumnNames = nullptr;
    QToolButton *BCambiarShortColumnNames = nullptr;
    QToolButton *BCambiarCacheSize = nullptr;
    QToolButton *BCambiarDefaultCacheSize = nullptr;
    QToolButton *BCambiarUserVersion = nullptr;
    QPushButton *BRefreshDatabaseInfo = nullptr;
    QPushButton *BIntegrityCheck = nullptr;
    QPushButton *BVacuum = nullptr;

private:
    void construir();
    void conectar();

    MarcoVentana &marco_;
    ComponentesVentana c_;
};
