// Printed reports from the main window: the report printer's set-up at start-up, and
// the frame of every report the parts print (the field list of the current table, the
// rows of the Table Data grid) and of the SQL lines of the SQL panel and the SQL
// Statement dialog.
//
// Every command shows the print dialog, then runs one report body between BeginReport
// and EndReport. A report that fails half-way is abandoned, so the printer is free for
// the next one, and the error reaches the default error report.
#include "app/UFPrincipal.h"

#include "common/Producto.h"
#include "dialogs/UFMemoSQL.h"
#include "printing/PrinterObj.h"
#include "widgets/Comandos.h"
#include "widgets/SqlEditor.h"

#include <QPointer>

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

void TFPrincipal::configurarImpresora() {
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

    // Every SQL Statement dialog prints with this window's printer while the window lives.
    TFMemoSQL::ImprimirPorOmision = [w = QPointer<TFPrincipal>(this)](const QStringList &lineas) {
        if (w)
            ejecutarComando([&] { w->ImprimirLineasSQL(lineas); });
    };
}

void TFPrincipal::imprimir(const std::function<void(TPrinterObj &)> &cuerpo) {
    TPrinterObj &p = *PrinterObj1;
    imprimirInforme(p, [&] { cuerpo(p); });
}

void TFPrincipal::ImprimirLineasSQL(const QStringList &lineas) {
    TPrinterObj &p = *PrinterObj1;
    imprimirInforme(p, [&] { p.PrintLines(QString(), lineas, 5, p.PrintWidth() - 8, false, 0); });
}
