// The "Export CSV" dialog (see UFExportarCSV.h).
#include "dialogs/UFExportarCSV.h"

#include "common/ExportarCSV.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "dialogs/ComunDialogos.h"
#include "dialogs/ControlesCSV.h"
#include "dialogs/PanelInferior.h"
#include "widgets/Comandos.h"
#include "widgets/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the Export CSV window from the connection's table names, plus the given result as a last,
// extra source. BExportarClick turns the controls into OpcionesEscrituraCSV and calls
// ExportarResultadoCSV or ExportarTablaCSV. It passes callbacks that let events through and report
// rows. exportando_ blocks a second start and turns Cancel into a stop request. cancelar_ carries
// that request to the exporter, and a Fin guard restores the controls on every way out of the
// export.
const QString TFExportarCSV::kUltimoResultado = QStringLiteral("(last SQL result)");

TFExportarCSV::TFExportarCSV(SqliteConnection &conn, SqliteQuery *resultado, QWidget *owner, const QString &origen)
    : QDialog(owner), conn_(conn), resultado_(resultado) {
    PrepararDialogo(this, "FExportarCSV", QStringLiteral("Export CSV"));
    setSizeGripEnabled(true);

    auto etiqueta = [this](const QString &texto, const char *nombre, QWidget *buddy) {
        return EtiquetaDe(this, texto, nombre, buddy);
    };

    CBOrigen = NombrarControl(new QComboBox(this), "CBOrigen", QStringLiteral("Table"));
    CBOrigen->addItems(conn_.tableNames());
    // The result is appended after every table name, so it is always the last item; BExportarClick
    // relies on that position.
    if (resultado_)
        CBOrigen->addItem(kUltimoResultado);
    if (!origen.isEmpty())
        CBOrigen->setCurrentIndex(qMax(0, CBOrigen->findText(origen, Qt::MatchFixedString | Qt::MatchCaseSensitive)));
    CBSeparador = NombrarControl(new QComboBox(this), "CBSeparador", QStringLiteral("Separator"));
    LlenarSeparadores(CBSeparador, false);
    EditSeparador = NombrarControl(new QLineEdit(this), "EditSeparador", QStringLiteral("Other separator"));
    // One character at most, since the separator is a single character; an empty box reaches
    // BExportarClick as no separator.
    EditSeparador->setMaxLength(1);
    EditSeparador->setFixedWidth(30);
    EditSeparador->setEnabled(false);
    CBComilla = NombrarControl(new QComboBox(this), "CBComilla", QStringLiteral("Quote"));
    LlenarComillas(CBComilla);
    CBCabecera = NombrarControl(new QCheckBox(QStringLiteral("&First line holds the column names"), this), "CBCabecera",
                                QStringLiteral("First line holds the column names"));
    CBCabecera->setChecked(true);
    CBFinLinea = NombrarControl(new QComboBox(this), "CBFinLinea", QStringLiteral("Line end"));
    CBFinLinea->addItems({QStringLiteral("CR LF"), QStringLiteral("LF")});
    CBCodificacion = NombrarControl(new QComboBox(this), "CBCodificacion", QStringLiteral("Encoding"));
    CBCodificacion->addItem(QStringLiteral("UTF-8"), int(CodificacionEscritura::Utf8));
    CBCodificacion->addItem(QStringLiteral("UTF-8 with byte-order mark (for spreadsheets)"),
                            int(CodificacionEscritura::Utf8ConBOM));
    CBCodificacion->addItem(QStringLiteral("Latin-1"), int(CodificacionEscritura::Latin1));
    CBNull = NombrarControl(new QComboBox(this), "CBNull", QStringLiteral("NULL as"));
    CBNull->addItems({QStringLiteral("empty"), QStringLiteral("the text NULL")});
    EditArchivo = NombrarControl(new QLineEdit(this), "EditArchivo", QStringLiteral("File"));
    BElegirArchivo = NombrarControl(new QPushButton(QStringLiteral("..."), this), "BElegirArchivo",
                                    QStringLiteral("Choose destination file"));
    BElegirArchivo->setToolTip(QStringLiteral("Choose destination file"));
    BElegirArchivo->setFixedWidth(30);
    BElegirArchivo->setAutoDefault(false);
    BarraProgreso = NombrarControl(new QProgressBar(this), "BarraProgreso", QStringLiteral("Progress"));
    BarraProgreso->setTextVisible(false);
    // A 0–0 range makes the bar a busy indicator, because the exporter's progress reports only
    // rows here, not a fraction.
    BarraProgreso->setRange(0, 0);
    BarraProgreso->setVisible(false);
    LabelProgreso = NombrarControl(new QLabel(this), "LabelProgreso", QStringLiteral("Progress"));
    LabelProgreso->setTextFormat(Qt::PlainText);

    BExportar = NombrarControl(new QPushButton(QStringLiteral("&Export")), "BExportar", QStringLiteral("Export"));
    BCancelar = NombrarControl(new QPushButton(QStringLiteral("&Cancel")), "BCancelar", QStringLiteral("Cancel"));
    QWidget *panel = CrearPanelBotones(this, "Panel1", {BExportar, BCancelar});

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(etiqueta(QStringLiteral("&Table:"), "LabelOrigen", CBOrigen), 0, 0);
    grid->addWidget(CBOrigen, 0, 1);
    grid->addWidget(etiqueta(QStringLiteral("&Separator:"), "LabelSeparador", CBSeparador), 1, 0);
    auto *fila = new QHBoxLayout;
    fila->addWidget(CBSeparador);
    fila->addWidget(EditSeparador);
    fila->addStretch(1);
    grid->addLayout(fila, 1, 1);
    grid->addWidget(etiqueta(QStringLiteral("&Quote:"), "LabelComilla", CBComilla), 2, 0);
    grid->addWidget(CBComilla, 2, 1, Qt::AlignLeft);
    grid->addWidget(CBCabecera, 3, 1);
    grid->addWidget(etiqueta(QStringLiteral("&Line end:"), "LabelFinLinea", CBFinLinea), 4, 0);
    grid->addWidget(CBFinLinea, 4, 1, Qt::AlignLeft);
    grid->addWidget(etiqueta(QStringLiteral("E&ncoding:"), "LabelCodificacion", CBCodificacion), 5, 0);
    grid->addWidget(CBCodificacion, 5, 1, Qt::AlignLeft);
    grid->addWidget(etiqueta(QStringLiteral("N&ULL as:"), "LabelNull", CBNull), 6, 0);
    grid->addWidget(CBNull, 6, 1, Qt::AlignLeft);
    grid->addWidget(etiqueta(QStringLiteral("&File:"), "LabelArchivo", EditArchivo), 7, 0);
    fila = new QHBoxLayout;
    fila->addWidget(EditArchivo, 1);
    fila->addWidget(BElegirArchivo);
    grid->addLayout(fila, 7, 1);
    grid->setColumnStretch(1, 1);
    auto *progreso = new QHBoxLayout;
    progreso->addWidget(BarraProgreso, 1);
    progreso->addWidget(LabelProgreso, 1);
    auto *cuerpo = new QVBoxLayout;
    cuerpo->addLayout(grid);
    cuerpo->addStretch(1);
    cuerpo->addLayout(progreso);
    MontarDialogo(this, cuerpo, panel);

    connect(CBSeparador, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        // An item whose data is negative is the one that takes its character from EditSeparador;
        // any other item disables the box.
        EditSeparador->setEnabled(CBSeparador->currentData().toInt() < 0);
    });
    connect(BElegirArchivo, &QPushButton::clicked, this, comando([this] { BElegirArchivoClick(); }));
    connect(BExportar, &QPushButton::clicked, this, comando([this] { BExportarClick(); }));
    connect(BCancelar, &QPushButton::clicked, this, [this] { BCancelarClick(); });
    resize(480, 300);
}

void TFExportarCSV::BElegirArchivoClick() {
    FileDialogOptions o;
    o.defaultExt = QStringLiteral("csv");
    o.filter = QStringLiteral("CSV files (*.csv)|*.csv|All files (*.*)|*.*");
    const QString path = prompts().guardarArchivo(o);
    if (!path.isEmpty())
        EditArchivo->setText(path);
}

void TFExportarCSV::habilitarEntradas(bool on) {
    // BCancelar is not in the list, so it stays clickable during the export and can raise
    // cancelar_.
    for (QWidget *w : std::initializer_list<QWidget *>{CBOrigen, CBSeparador, CBComilla, CBCabecera, CBFinLinea,
                                                       CBCodificacion, CBNull, EditArchivo, BElegirArchivo, BExportar})
        w->setEnabled(on);
    // The separator box comes back only when the negative-data item is chosen, even when
    // everything else is enabled again.
    EditSeparador->setEnabled(on && CBSeparador->currentData().toInt() < 0);
}

void TFExportarCSV::BExportarClick() {
    // Events let through by avisos.atender could run this handler again while an export is under
    // way; the flag makes that call a no-op.
    if (exportando_)
        return;
    if (Recortar(EditArchivo->text()).isEmpty()) {
        prompts().mensaje(QStringLiteral("Please select a destination file"));
        return;
    }
    if (CBOrigen->currentIndex() < 0) {
        prompts().mensaje(QStringLiteral("There is nothing to export."));
        return;
    }
    OpcionesEscrituraCSV o;
    o.separador = SeparadorElegido(CBSeparador, EditSeparador);
    // A separator of 0 means the controls gave no character, e.g. the "other" item with an empty
    // box.
    if (o.separador == 0) {
        prompts().mensaje(QStringLiteral("Type one character as the separator."));
        return;
    }
    o.comilla = ComillaElegida(CBComilla);
    // Equal separator and quote characters would make quoted fields unreadable, so the pair is
    // refused before any file is touched.
    if (o.separador == o.comilla) {
        prompts().mensaje(QStringLiteral("The separator cannot be the quote."));
        return;
    }
    o.cabecera = CBCabecera->isChecked();
    // Index 0 is "CR LF" and index 1 is "LF", in the order the constructor added them.
    o.finCRLF = CBFinLinea->currentIndex() == 0;
    o.codificacion = CodificacionEscritura(CBCodificacion->currentData().toInt());
    // Index 1 is "the text NULL"; index 0, "empty", writes NULL as an empty field.
    o.nullComoTexto = CBNull->currentIndex() == 1;
    // A table could carry the same caption as the result item; only the last index is the result,
    // e.g. with tables a, b and the result, index 2 exports the result and index 0 exports table
    // a.
    const bool ultimo = resultado_ && CBOrigen->currentText() == kUltimoResultado &&
                        CBOrigen->currentIndex() == CBOrigen->count() - 1;

    // Set before the controls are disabled, so a click let through during the export sees the
    // export as running.
    exportando_ = true;
    cancelar_ = false;
    habilitarEntradas(false);
    BarraProgreso->setVisible(true);
    LabelProgreso->setText(TextoFilas(QStringLiteral("Exporting"), 0));
    // The destructor runs on every way out below: the error return, the cancelled return and after
    // accept(). It re-enables the inputs, hides the bar and clears the row text.
    struct Fin {
        TFExportarCSV *d;
        ~Fin() {
            d->exportando_ = false;
            d->habilitarEntradas(true);
            d->BarraProgreso->setVisible(false);
            d->LabelProgreso->clear();
        }
    } fin{this};
    AvisosCSV avisos;
    // The exporter calls this between steps. processEvents lets a Cancel click set cancelar_, and
    // returning false tells the exporter to stop.
    avisos.atender = [this] {
        QCoreApplication::processEvents();
        return !cancelar_;
    };
    // The two byte counts are ignored; only the row count is shown, next to the busy bar.
    avisos.progreso = [this](qint64 filas, qint64, qint64) {
        LabelProgreso->setText(TextoFilas(QStringLiteral("Exporting"), filas));
    };
    ResultadoExportacion r;
    try {
        CursorEspera espera;
        r = ultimo ? ExportarResultadoCSV(conn_, *resultado_, o, EditArchivo->text(), avisos)
                   : ExportarTablaCSV(conn_, CBOrigen->currentText(), o, EditArchivo->text(), avisos);
    } catch (const AppError &e) {
        // After an error the dialog stays open with the same settings, so the user can correct
        // them and try again.
        prompts().mensaje(e.texto() + QStringLiteral("\rNothing was written."));
        return;
    }
    // A cancelled export keeps the dialog open; Fin has already been scheduled to restore the
    // controls.
    if (r.cancelado)
        return;
    filasExportadas = r.filas;
    // Cleared before accept() so exportando() already reports false while accept() runs; Fin
    // clears it again afterwards.
    exportando_ = false;
    accept();
}

void TFExportarCSV::BCancelarClick() {
    // During an export Cancel only asks the exporter to stop, at its next atender call; the dialog
    // closes only through a later Cancel.
    if (exportando_) {
        cancelar_ = true;
        return;
    }
    QDialog::reject();
}

// Escape and the close box reach reject(), so they follow the same path as Cancel and cannot close
// the dialog in the middle of an export.
void TFExportarCSV::reject() { BCancelarClick(); }
