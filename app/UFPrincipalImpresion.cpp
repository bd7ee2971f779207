// Printed reports from the main window: the report printer's set-up at start-up and the
// four print commands — the field list of the current table, the SQL panel's statement,
// the SQL Statement dialog's text and the rows of the Table Data grid.
//
// Every command shows the print dialog, then runs one report body between BeginReport
// and EndReport. A report that fails half-way is abandoned, so the printer is free for
// the next one, and the error reaches the default error report.
#include "app/UFPrincipal.h"

#include "common/Producto.h"
#include "dialogs/UFMemoSQL.h"
#include "widgets/Comandos.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportList.h"
#include "widgets/SqlEditor.h"

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// One report: the print dialog, then `cuerpo` on a fresh report.
void imprimirInforme(TPrinterObj &impresora, const std::function<void()> &cuerpo) {
    if (!impresora.ShowPrintDialog())
        return;
    impresora.BeginReport();
    try {
        cuerpo();
    } catch (...) {
        impresora.AbortReport();
        throw;
    }
    impresora.EndReport();
}

} // namespace

void TFPrincipal::conectarImpresion() {
    PrinterObj1 = std::make_unique<TPrinterObj>(this);
    TPrinterObj &p = *PrinterObj1;
    QFont cabecera(QStringLiteral("Arial"));
    cabecera.setStyleHint(QFont::SansSerif);
    cabecera.setPointSizeF(13 * 0.75); // 13 pixels on a 96 dpi screen
    p.HeaderFont = cabecera;
    p.ReportFont = SqlEditor::fuenteSQL(13);
    p.PageNrField = 8;
    p.PageNrFormat = QStringLiteral("%d");
    p.LeftMargin = 15;
    p.RightMargin = 15;
    p.TopMargin = 10;
    p.BottomMargin = 15;
    p.DrawBoxAroundHeader = true;
    THeaderOrFooter &nombre = p.HeaderField(1);
    nombre.Alignment = 1;
    nombre.Text = QStringLiteral("Tarnwick ");
    nombre.setLineNr(1);
    THeaderOrFooter &web = p.HeaderField(2);
    web.Alignment = 1;
    web.Text = DireccionWebProducto() + QLatin1Char(' ');
    web.setLineNr(2);

    connect(BImprimirCampos, &QToolButton::clicked, this, comando([this] { BImprimirCamposClick(); }));
    connect(BImprimirSQL, &QPushButton::clicked, this, comando([this] { BImprimirSQLClick(); }));
    connect(BImprimirDatos, &QToolButton::clicked, this, comando([this] { BImprimirDatosClick(); }));
    // Every SQL Statement dialog prints with this window's printer while the window lives.
    TFMemoSQL::ImprimirPorOmision = [w = QPointer<TFPrincipal>(this)](const QStringList &lineas) {
        if (w)
            ejecutarComando([&] { w->ImprimirLineasSQL(lineas); });
    };
}

void TFPrincipal::BImprimirCamposClick() {
    TPrinterObj &p = *PrinterObj1;
    imprimirInforme(p, [&] {
        p.PrintListView(QStringLiteral("Table Name: ") + TablaActual + QStringLiteral(" - List of fields"),
                        *JvLVFields, Qt::white, Qt::white, Qt::white, 0);
    });
}

void TFPrincipal::BImprimirSQLClick() { ImprimirLineasSQL(MemoSQL->lineas()); }

void TFPrincipal::ImprimirLineasSQL(const QStringList &lineas) {
    TPrinterObj &p = *PrinterObj1;
    imprimirInforme(p, [&] { p.PrintLines(QString(), lineas, 5, p.PrintWidth() - 8, false, 0); });
}

void TFPrincipal::BImprimirDatosClick() {
    TPrinterObj &p = *PrinterObj1;
    imprimirInforme(p, [&] {
        p.PrintDataSet(QStringLiteral("Table Name: ") + TablaActual, ModeloDatos, *DBGDatos, Qt::white, Qt::black,
                       Qt::black);
    });
}
