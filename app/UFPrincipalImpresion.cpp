// Printed reports from the main window: the report printer's set-up at start-up, and
// the frame of every report the parts print (the field list of the current table, the
// rows of the Table Data grid) and of the SQL lines of the SQL panel and the SQL
// Statement dialog.
//
// Every command shows the print dialog, then runs one report body between BeginReport
// and EndReport, as a long task of the SQL panel (Stop and Esc end it). A report that
// fails half-way, or that the user stops, is abandoned, so the printer is free for the
// next one (and a PDF it would have replaced stays as it was), and the error reaches
// the default error report.
#include "app/UFPrincipal.h"

#include "app/ParteSQL.h"
#include "common/Producto.h"
#include "data/AppError.h"
#include "dialogs/UFMemoSQL.h"
#include "printing/PrinterObj.h"
#include "widgets/Comandos.h"
#include "widgets/SqlEditor.h"

#include <QPointer>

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
    if (!p.ShowPrintDialog())
        return;
    // A long report yields to the window between pages, as a long result does: it
    // repaints, shows the page in the status bar, and takes only Stop and Esc.
    const QString estadoAntes = textoEstado(2);
    sql().EjecutarTareaAtendida([&](const std::function<bool()> &atender) {
        p.entrePaginas = [&](int pagina) {
            ponerEstado(2, QStringLiteral(" Printing: page %1%2").arg(pagina).arg(QChar(0x2026)));
            if (atender())
                throw AppError(QStringLiteral("Printing was stopped; nothing was printed."));
        };
        struct Fin {
            TFPrincipal *w;
            const QString &estado;
            ~Fin() {
                w->PrinterObj1->entrePaginas = nullptr;
                w->ponerEstado(2, estado);
            }
        } fin{this, estadoAntes};
        p.BeginReport();
        try {
            cuerpo(p);
        } catch (...) {
            // Stopped or failed: what was produced is dropped (an older PDF stays).
            p.AbortReport();
            throw;
        }
        p.EndReport();
    });
}

void TFPrincipal::ImprimirLineasSQL(const QStringList &lineas) {
    imprimir([&](TPrinterObj &p) { p.PrintLines(QString(), lineas, 5, p.PrintWidth() - 8, false, 0); });
}
