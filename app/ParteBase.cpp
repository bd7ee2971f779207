// The "Database" tab: the table count and pragma values read on every connect, the
// buttons that change them (on/off pragmas flip in one click, synchronous and page_size
// through the Modify Pragma dialog), the integrity check and VACUUM.
//
// The statements come from common/Pragmas; this part only wires them to the controls
// and reports their results.
#include "app/ParteBase.h"

#include "common/Pragmas.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"
#include "dialogs/UFCambiarPragma.h"
#include "widgets/Comandos.h"
#include "widgets/Controles.h"
#include "widgets/Prompts.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char *const kSoloSinTablas = "This option can only be changed before any tables have been created in the database";
} // namespace

ParteBase::ParteBase(MarcoVentana &marco, const ComponentesVentana &c) : marco_(marco), c_(c) {
    construir();
    conectar();
}

QVector<PaginaParte> ParteBase::paginas() const { return {{TabSheetDataBase, QStringLiteral("Database")}}; }

void ParteBase::alConectar() {
    LimpiarInfoBase();
    RefrescarInfoBase();
    // The on/off pragmas and synchronous belong to the connection and change no file;
    // these three change the database itself.
    HabilitarEscritura({BCambiarAutoVacuum, BCambiarPageSize, BVacuum}, !c_.LConn.readOnlyFile());
}

void ParteBase::construir() {
    TabSheetDataBase = nombrar(new QWidget, "TabSheetDataBase");
    auto *v = new QVBoxLayout(TabSheetDataBase);
    v->setContentsMargins(8, 8, 8, 8);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Total Tables:"), TabSheetDataBase));
    LabelTotalTables = negrita("LabelTotalTables", TabSheetDataBase);
    top->addWidget(LabelTotalTables);
    top->addStretch(1);
    v->addLayout(top);

    auto *mant = new QGridLayout;
    BIntegrityCheck = boton(QStringLiteral("Integrity Check"), "BIntegrityCheck", TabSheetDataBase);
    BVacuum = boton(QStringLiteral("Vacuum"), "BVacuum", TabSheetDataBase, QStringLiteral("Compact and Repair Database"));
    auto *l23 = nombrar(new QLabel(QStringLiteral("The command does an integrity check of the entire database. It looks for "
                                                  "out-of-order records, missing pages, malformed records, and corrupt indices."),
                                   TabSheetDataBase), "Label23");
    auto *l14 = nombrar(new QLabel(QStringLiteral("The VACUUM command cleans the main database by copying its contents to a "
                                                  "temporary database file and reloading the original database file from the "
                                                  "copy. This eliminates free pages, aligns table data to be contiguous, and "
                                                  "otherwise cleans up the database file structure."),
                                   TabSheetDataBase), "Label14");
    l23->setWordWrap(true);
    l14->setWordWrap(true);
    mant->addWidget(BIntegrityCheck, 0, 0, Qt::AlignLeft);
    mant->addWidget(l23, 1, 0);
    mant->addWidget(BVacuum, 0, 1, Qt::AlignLeft);
    mant->addWidget(l14, 1, 1);
    mant->setColumnStretch(0, 1);
    mant->setColumnStretch(1, 1);
    v->addLayout(mant);

    auto *grupo = nombrar(new QGroupBox(QStringLiteral(" Additional Database Information "), TabSheetDataBase),
                          "GroupBoxInfo");
    auto *g = new QGridLayout(grupo);
    g->setHorizontalSpacing(6);
    struct Fila { const char *caption; QLabel **label; const char *labelName; QToolButton **button; const char *buttonName; };
    const Fila izquierda[] = {
        {"Synchronous:", &LabelSynchronous, "LabelSynchronous", &BCambiarSynchronous, "BCambiarSynchronous"},
        {"Count Changes:", &LabelCountChanges, "LabelCountChanges", &BCambiarCountChanges, "BCambiarCountChanges"},
        {"Auto Vacuum:", &LabelAutoVacuum, "LabelAutoVacuum", &BCambiarAutoVacuum, "BCambiarAutoVacuum"},
        {"Page Size:", &LabelPageSize, "LabelPageSize", &BCambiarPageSize, "BCambiarPageSize"},
        {"Schema Version:", &LabelSchemaVersion, "LabelSchemaVersion", nullptr, nullptr},
    };
    const Fila derecha[] = {
        {"Full Column Names", &LabelFullColumnNames, "LabelFullColumnNames", &BCambiarFullColumnNames, "BCambiarFullColumnNames"},
        {"Short Column Names:", &LabelShortColumnNames, "LabelShortColumnNames", &BCambiarShortColumnNames,
         "BCambiarShortColumnNames"},
        {"Cache Size", &LabelCacheSize, "LabelCacheSize", &BCambiarCacheSize, "BCambiarCacheSize"},
        {"Default Cache Size:", &LabelDefaultCacheSize, "LabelDefaultCacheSize", &BCambiarDefaultCacheSize,
         "BCambiarDefaultCacheSize"},
        {"User Version:", &LabelUserVersion, "LabelUserVersion", &BCambiarUserVersion, "BCambiarUserVersion"},
    };
    auto poner = [&](const Fila &f, int row, int col) {
        if (f.button) {
            *f.button = glifo(QStyle::SP_FileDialogDetailedView, QStringLiteral("Change ") + QString::fromLatin1(f.caption).remove(QLatin1Char(':')),
                              f.buttonName, grupo, 18);
            g->addWidget(*f.button, row, col);
        }
        g->addWidget(new QLabel(QString::fromLatin1(f.caption), grupo), row, col + 1);
        *f.label = negrita(f.labelName, grupo);
        g->addWidget(*f.label, row, col + 2);
    };
    for (int i = 0; i < 5; ++i) {
        poner(izquierda[i], i, 0);
        poner(derecha[i], i, 3);
    }
    g->setColumnStretch(2, 1);
    g->setColumnStretch(5, 1);
    BRefreshDatabaseInfo = boton(QStringLiteral("Refresh information"), "BRefreshDatabaseInfo", grupo);
    g->addWidget(BRefreshDatabaseInfo, 5, 0, 1, 3, Qt::AlignLeft);
    v->addWidget(grupo);
    v->addStretch(1);
}


void ParteBase::conectar() {
    connect(BRefreshDatabaseInfo, &QPushButton::clicked, this, comando([this] { RefrescarInfoBase(); }));
    const std::pair<QToolButton *, void (ParteBase::*)()> botones[] = {
        {BCambiarCountChanges, &ParteBase::BCambiarCountChangesClick},
        {BCambiarFullColumnNames, &ParteBase::BCambiarFullColumnNamesClick},
        {BCambiarShortColumnNames, &ParteBase::BCambiarShortColumnNamesClick},
        {BCambiarAutoVacuum, &ParteBase::BCambiarAutoVacuumClick},
        {BCambiarSynchronous, &ParteBase::BCambiarSynchronousClick},
        {BCambiarPageSize, &ParteBase::BCambiarPageSizeClick},
    };
    for (const auto &[boton, click] : botones)
        connect(boton, &QToolButton::clicked, this, comando([this, click = click] { (this->*click)(); }));
    // BCambiarCacheSize, BCambiarDefaultCacheSize and BCambiarUserVersion do nothing.
    connect(BIntegrityCheck, &QPushButton::clicked, this, comando([this] { BIntegrityCheckClick(); }));
    connect(BVacuum, &QPushButton::clicked, this, comando([this] { BVacuumClick(); }));
}

// ---- Database information -------------------------------------------------------------

void ParteBase::RefrescarInfoBase() {
    LabelTotalTables->setText(QString::number(c_.LConn.tableNames().size()));
    LabelUserVersion->setText(QString::number(c_.LConn.integerPragma(QStringLiteral("user_version"))));
    LabelSchemaVersion->setText(QString::number(c_.LConn.integerPragma(QStringLiteral("schema_version"))));
    const std::pair<const char *, QLabel *> pragmas[] = {
        {"page_size", LabelPageSize},
        {"cache_size", LabelCacheSize},
        {"default_cache_size", LabelDefaultCacheSize},
        {"full_column_names", LabelFullColumnNames},
        {"short_column_names", LabelShortColumnNames},
        {"count_changes", LabelCountChanges},
        {"synchronous", LabelSynchronous},
        {"auto_vacuum", LabelAutoVacuum},
    };
    // An engine built without an old pragma answers it with no row: an empty label.
    for (const auto &[name, label] : pragmas)
        label->setText(PrimerValor(c_.LQueryEjecutador1, SentenciaPragma(QString::fromLatin1(name))));
}

void ParteBase::LimpiarInfoBase() {
    for (QLabel *l : {LabelUserVersion, LabelTotalTables, LabelPageSize, LabelCountChanges, LabelFullColumnNames,
                      LabelShortColumnNames, LabelSchemaVersion, LabelCacheSize, LabelDefaultCacheSize,
                      LabelSynchronous, LabelAutoVacuum})
        l->clear();
}

void ParteBase::OcultarBotonesPragma() {
    // Shown again for a database without tables, also after one that had them: a new
    // database of the same run must be able to get its page size.
    const bool sinTablas = !marco_.hayTablas();
    BCambiarAutoVacuum->setVisible(sinTablas);
    BCambiarPageSize->setVisible(sinTablas);
}

// ---- Changing pragmas -------------------------------------------------------------------

QString ParteBase::CambiarPragmaBooleano(const QString &nombre) {
    return ::CambiarPragmaBooleano(c_.LQueryEjecutador1, nombre);
}

void ParteBase::BCambiarCountChangesClick() {
    LabelCountChanges->setText(CambiarPragmaBooleano(QStringLiteral("count_changes")));
}

void ParteBase::BCambiarFullColumnNamesClick() {
    LabelFullColumnNames->setText(CambiarPragmaBooleano(QStringLiteral("full_column_names")));
}

void ParteBase::BCambiarShortColumnNamesClick() {
    LabelShortColumnNames->setText(CambiarPragmaBooleano(QStringLiteral("short_column_names")));
}

void ParteBase::BCambiarAutoVacuumClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (marco_.hayTablas()) {
        prompts().mensaje(QString::fromLatin1(kSoloSinTablas));
        return;
    }
    CambiarPragmaBooleano(QStringLiteral("auto_vacuum"));
    // A file that once held tables keeps its mode until a VACUUM: show what took effect.
    LabelAutoVacuum->setText(PrimerValor(c_.LQueryEjecutador1, SentenciaPragma(QStringLiteral("auto_vacuum"))));
}

void ParteBase::BCambiarSynchronousClick() {
    const QStringList valores{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    // The dialog shows the value as it is now, not as it was last read.
    RefrescarInfoBase();
    QCoreApplication::processEvents();
    MostrarCambiarPragma(QStringLiteral("synchronous"), LabelSynchronous->text(), valores, false);
}

void ParteBase::BCambiarPageSizeClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (marco_.hayTablas()) {
        prompts().mensaje(QString::fromLatin1(kSoloSinTablas));
        return;
    }
    const QStringList valores{QStringLiteral("512"), QStringLiteral("1024"), QStringLiteral("2048"),
                              QStringLiteral("4096"), QStringLiteral("8192")};
    RefrescarInfoBase();
    QCoreApplication::processEvents();
    MostrarCambiarPragma(QStringLiteral("page_size"), LabelPageSize->text(), valores, false);
}

void ParteBase::MostrarCambiarPragma(const QString &nombre, const QString &actual, const QStringList &valores,
                                     bool textual) {
    TFCambiarPragma dialogo(marco_.ventana());
    dialogo.LabelSelectedPragma->setText(nombre);
    dialogo.LabelActualPragmaValue->setText(actual);
    dialogo.LBPragmasValues->addItems(valores);
    if (textual)
        dialogo.TipoValor = QStringLiteral("textual");
    dialogo.Ejecutar = [this](const QString &sql) { marco_.EjecutarSentencia(sql); };
    dialogo.Refrescar = [this] { RefrescarInfoBase(); };
    prompts().ejecutar(dialogo);
    // SQLite takes a new page size silently only until the file's first page is written
    // (a table created and dropped is enough); after that it keeps the old one.
    const QList<QListWidgetItem *> elegido = dialogo.LBPragmasValues->selectedItems();
    if (nombre == QLatin1String("page_size") && dialogo.result() == QDialog::Accepted && !elegido.isEmpty() &&
        LabelPageSize->text() != elegido.first()->text())
        prompts().mensaje(QStringLiteral("The page size stays ") + LabelPageSize->text() +
                          QStringLiteral(": SQLite changes it only before the database file is first written, or at "
                                         "the next Vacuum (not in WAL mode)."));
}

// ---- Integrity check and VACUUM -----------------------------------------------------------

void ParteBase::BIntegrityCheckClick() {
    QString linea;
    {
        CursorEspera espera;
        c_.LQueryEjecutador1.close();
        linea = PrimeraLineaIntegrityCheck(c_.LConn);
    }
    if (linea == QLatin1String("ok"))
        prompts().mensaje(QStringLiteral("Integrity Check OK"));
    else
        prompts().mensaje(QStringLiteral("Integrity Check Problem.\rDatabase error detail:\r") + linea);
}

void ParteBase::BVacuumClick() {
    if (!RechazadoSoloLectura(c_.LConn))
        EjecutarVacuum();
}

void ParteBase::EjecutarVacuum() {
    // VACUUM numbers anew the rows of every table without an INTEGER PRIMARY KEY: a
    // changed grid row goes in first, by the key it was read with, and the grid reads its
    // rows again afterwards, so no later edit goes by a key that now names another row.
    if (!marco_.PublicarFilaPendiente())
        return;
    try {
        CursorEspera espera;
        marco_.EjecutarSentencia(SentenciaVacuum());
    } catch (const AppError &e) {
        prompts().mensaje(QStringLiteral("An error ocurred executing VACUUM command.\r") + e.texto());
        return;
    }
    if (c_.LTable1.active()) {
        CursorEspera espera;
        c_.LTable1.reload();
    }
}
