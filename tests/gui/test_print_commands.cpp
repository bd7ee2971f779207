// The four print buttons of the main window: the field list, the SQL panel's statement,
// the SQL Statement dialog's text and the Table Data rows; the printer's set-up at
// start-up, a cancelled dialog, a report that fails half-way; and the same reports
// printed for real through Qt's printer into a PDF file, read back with pdftotext.
#include "gui/VentanaFixture.h"

#include "app/ParteDatos.h"
#include "app/ParteEstructura.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"

#include "common/ArchivoSeguro.h"
#include "dialogs/UFMemoSQL.h"
#include "printing/PrinterObj.h"
#include "printing/RecordingPrintDevice.h"
#include "widgets/Comandos.h"
#include "widgets/DataGrid.h"
#include "widgets/SqlEditor.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>

namespace {

class ImprimirTest : public VentanaTest {
protected:
    // The window on a database whose table `t` has seven fields and `filas` rows.
    TFPrincipal &abrir(int filas = 3) {
        QStringList sql{QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INTEGER DEFAULT 0, "
                                       "price REAL, born DATE, note TEXT, flag BOOLEAN)")};
        QStringList valores;
        for (int i = 0; i < filas; ++i)
            valores << QStringLiteral("(%1, 'row %2', %3, %3.5, '2024-01-02', 'note', 1)").arg(i + 1).arg(i, 3, 10,
                                                                                                   QLatin1Char('0')).arg(i);
        if (!valores.isEmpty())
            sql << QStringLiteral("INSERT INTO t VALUES ") + valores.join(QLatin1Char(','));
        const QString path = prog.file(QStringLiteral("p.db"));
        crearBase(path, sql);
        TFPrincipal &v = iniciar({path});
        const auto items = v.tablas().LBTablas->findItems(QStringLiteral("t"), Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        {
            QSignalBlocker quiet(v.tablas().LBTablas);
            v.tablas().LBTablas->setCurrentItem(items.first());
        }
        ejecutarComando([&v] { v.tablas().LBTablasClick(); });
        return v;
    }
    RecordingPrintDevice &grabadora() {
        auto d = std::make_unique<RecordingPrintDevice>();
        RecordingPrintDevice *r = d.get();
        w->PrinterObj1->setDevice(std::move(d));
        return *r;
    }
    void aceptar(const QString &pdf = QString()) {
        ScriptedPrompts::Impresion r;
        r.pdf = pdf;
        p.siImprimir(r);
    }
};

QStringList textosDe(const RecordingPrintDevice::Sheet &s) { return s.strings(); }

// The text of a PDF, or an empty text when poppler's pdftotext is not installed.
QString pdfATexto(const QString &pdf) {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (exe.isEmpty())
        return QString();
    QProcess proc;
    proc.start(exe, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    proc.waitForFinished(60000);
    return QString::fromUtf8(proc.readAllStandardOutput());
}

bool hayPdfToText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// The first lines of each page of a pdftotext output, trimmed.
QStringList paginas(const QString &texto) { return texto.split(QLatin1Char('\f'), Qt::SkipEmptyParts); }

} // namespace

TEST_F(ImprimirTest, PrinterIsSetUpAtStartUp) {
    TFPrincipal &v = iniciar();
    TPrinterObj &prn = *v.PrinterObj1;
    EXPECT_EQ(prn.HeaderFont.family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(prn.HeaderFont.pointSizeF(), 9.75);
    EXPECT_DOUBLE_EQ(prn.ReportFont.pointSizeF(), SqlEditor::fuenteSQL(13).pointSizeF());
    EXPECT_EQ(prn.ReportFont.family(), SqlEditor::fuenteSQL(13).family());
    EXPECT_EQ(prn.PageNrField, 8);
    EXPECT_EQ(prn.PageNrFormat, QStringLiteral("%d"));
    EXPECT_EQ(prn.LeftMargin, 15);
    EXPECT_EQ(prn.RightMargin, 15);
    EXPECT_EQ(prn.TopMargin, 10);
    EXPECT_EQ(prn.BottomMargin, 15);
    EXPECT_TRUE(prn.DrawBoxAroundHeader);
    EXPECT_EQ(prn.HeaderField(1).Text, QStringLiteral("Tarnwick "));
    EXPECT_EQ(prn.HeaderField(1).Alignment, 1);
    EXPECT_EQ(prn.HeaderField(1).LineNr(), 1);
    EXPECT_TRUE(prn.HeaderField(2).Text.startsWith(QLatin1String("https://")));
    EXPECT_TRUE(prn.HeaderField(2).Text.endsWith(QLatin1Char(' ')));
    EXPECT_EQ(prn.HeaderField(2).Alignment, 1);
    EXPECT_EQ(prn.HeaderField(2).LineNr(), 2);
    EXPECT_FALSE(prn.Busy());
    // The print system is reached at the first print (or measure), not at start-up.
    EXPECT_FALSE(prn.hasDevice());
    EXPECT_GT(prn.PrintWidth(), 150.0f) << "a page less the margins, measured once the printer is made";
    EXPECT_TRUE(prn.hasDevice());
    EXPECT_TRUE(prn.device().available()) << "Qt's file printer is there even without a printer";
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST_F(ImprimirTest, FieldsPrintAsOneTableWithoutLines) {
    TFPrincipal &v = abrir();
    RecordingPrintDevice &dev = grabadora();
    aceptar();
    v.estructura().BImprimirCampos->click();
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(dev.jobs().size(), 1);
    ASSERT_EQ(dev.lastJob().sheets.size(), 1);
    const auto &hoja = dev.lastJob().sheets.first();
    const QStringList t = textosDe(hoja);
    ASSERT_GE(t.size(), 4 + 7 + 7 * 7);
    EXPECT_EQ(t.mid(0, 4), (QStringList{QStringLiteral("Tarnwick "), v.PrinterObj1->HeaderField(2).Text,
                                        QStringLiteral("1"), QStringLiteral("Table Name: t - List of fields")}));
    EXPECT_EQ(t.mid(4, 7), (QStringList{"FieldName", "Type", "Default", "Null", "Primary Key", "Autoincrement", "Unique"}));
    QStringList nombres;
    for (int r = 0; r < 7; ++r) nombres << t.at(11 + r * 7);
    EXPECT_EQ(nombres, (QStringList{"id", "name", "qty", "price", "born", "note", "flag"}));
    EXPECT_TRUE(hoja.lines.isEmpty());
    // The framed header, the table's head and its frame.
    EXPECT_EQ(hoja.rects.size(), 3);
    EXPECT_EQ(dev.lastJob().title, QStringLiteral("Tarnwick: Tarnwick "));
    EXPECT_FALSE(v.PrinterObj1->Busy());
}

TEST_F(ImprimirTest, AnEmptySqlEditorPrintsOnlyTheHeaderAndPageNumber) {
    TFPrincipal &v = abrir();
    RecordingPrintDevice &dev = grabadora();
    v.sql().MemoSQL->reemplazarTodo(QString());
    aceptar();
    v.sql().BImprimirSQL->click();
    ASSERT_EQ(dev.lastJob().sheets.size(), 1);
    EXPECT_EQ(textosDe(dev.lastJob().sheets.first()),
              (QStringList{QStringLiteral("Tarnwick "), v.PrinterObj1->HeaderField(2).Text, QStringLiteral("1")}));
}

TEST_F(ImprimirTest, SqlTextPrintsFiveMillimetresIn) {
    TFPrincipal &v = abrir();
    RecordingPrintDevice &dev = grabadora();
    v.sql().MemoSQL->reemplazarTodo(QStringLiteral("SELECT *\nFROM t"));
    aceptar();
    v.sql().BImprimirSQL->click();
    const auto &hoja = dev.lastJob().sheets.first();
    const auto *linea = hoja.find(QStringLiteral("SELECT *"));
    ASSERT_TRUE(linea);
    EXPECT_TRUE(hoja.find(QStringLiteral("FROM t")));
    EXPECT_EQ(linea->at.x(), v.PrinterObj1->xPosition(5));
    EXPECT_EQ(linea->clip.width(), v.PrinterObj1->mmToPixelsX(v.PrinterObj1->PrintWidth() - 8));
}

TEST_F(ImprimirTest, TheSqlStatementDialogPrintsWithTheMainWindowsPrinter) {
    abrir();
    RecordingPrintDevice &dev = grabadora();
    aceptar();
    p.siDialogo([](QDialog &dlg) { pulsar(dlg, "BitBtn1"); });
    TFMemoSQL::MostrarSQL(QStringLiteral("CREATE TABLE x(a)"));
    ASSERT_EQ(dev.jobs().size(), 1);
    EXPECT_TRUE(dev.lastJob().sheets.first().find(QStringLiteral("CREATE TABLE x(a)")));
}

// Every print button shows a printer glyph, whether or not the desktop has an icon theme.
TEST_F(ImprimirTest, EveryPrintButtonHasItsGlyph) {
    TFPrincipal &v = abrir();
    TFMemoSQL dialogo;
    for (const QAbstractButton *b : std::initializer_list<const QAbstractButton *>{
             v.sql().BImprimirSQL, v.estructura().BImprimirCampos, v.datos().BImprimirDatos, dialogo.BitBtn1}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->icon().pixmap(16, 16).isNull());
    }
}

TEST_F(ImprimirTest, TableDataPrintsEveryRowTheGridHoldsWithLines) {
    TFPrincipal &v = abrir(5);
    RecordingPrintDevice &dev = grabadora();
    v.LTable1.moveTo(3);
    aceptar();
    v.datos().BImprimirDatos->click();
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(v.LTable1.currentRow(), 3);
    const auto &hojas = dev.lastJob().sheets;
    ASSERT_FALSE(hojas.isEmpty());
    QStringList filas;
    for (const auto &h : hojas)
        for (const auto &t : h.texts)
            if (t.text.startsWith(QLatin1String("row ")))
                filas << t.text;
    EXPECT_EQ(filas, (QStringList{"row 000", "row 001", "row 002", "row 003", "row 004"}));
    EXPECT_TRUE(hojas.first().find(QStringLiteral("Table Name: t")));
    EXPECT_FALSE(hojas.first().lines.isEmpty());
}

TEST_F(ImprimirTest, CancellingThePrintDialogPrintsNothing) {
    TFPrincipal &v = abrir();
    RecordingPrintDevice &dev = grabadora();
    ScriptedPrompts::Impresion no;
    no.aceptar = false;
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(v.estructura().BImprimirCampos), static_cast<QAbstractButton *>(v.sql().BImprimirSQL),
                               static_cast<QAbstractButton *>(v.datos().BImprimirDatos)}) {
        p.siImprimir(no);
        b->click();
    }
    EXPECT_TRUE(dev.jobs().isEmpty());
    EXPECT_FALSE(v.PrinterObj1->Busy());
    EXPECT_TRUE(p.agotado());
    EXPECT_TRUE(p.mensajes().isEmpty());
}

TEST_F(ImprimirTest, AReportThatFailsHalfWayIsEndedAndTheNextOnePrints) {
    TFPrincipal &v = abrir();
    RecordingPrintDevice &dev = grabadora();
    QStringList lineas;
    for (int i = 0; i < 300; ++i) lineas << QStringLiteral("line %1").arg(i);
    v.sql().MemoSQL->reemplazarTodo(lineas.join(QLatin1Char('\n')));
    dev.failOnSheet(2, QStringLiteral("The printer ran out of paper"));
    aceptar();
    v.sql().BImprimirSQL->click();
    EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("The printer ran out of paper")});
    EXPECT_TRUE(dev.lastJob().aborted);
    EXPECT_FALSE(v.PrinterObj1->Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    p.limpiar();
    aceptar();
    v.sql().BImprimirSQL->click();
    EXPECT_TRUE(p.mensajes().isEmpty());
    EXPECT_TRUE(dev.lastJob().ended);
    EXPECT_GT(dev.lastJob().sheets.size(), 2);
}

// ---- Through Qt's printer into a PDF -------------------------------------------------------

TEST_F(ImprimirTest, PdfOfTheFieldsTheSqlAndThreeHundredRows) {
    if (!hayPdfToText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TFPrincipal &v = abrir(300);

    const QString campos = prog.file(QStringLiteral("campos.pdf"));
    aceptar(campos);
    v.estructura().BImprimirCampos->click();
    ASSERT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('|')).toStdString();
    const QString tc = pdfATexto(campos);
    EXPECT_TRUE(tc.contains(QLatin1String("Tarnwick")));
    EXPECT_TRUE(tc.contains(v.PrinterObj1->HeaderField(2).Text.trimmed()));
    EXPECT_TRUE(tc.contains(QLatin1String("Table Name: t - List of fields")));
    for (const char *c : {"FieldName", "Type", "Default", "Null", "Primary Key", "Autoincrement", "Unique", "price", "flag"})
        EXPECT_TRUE(tc.contains(QLatin1String(c))) << c;

    const QString sql = prog.file(QStringLiteral("sql.pdf"));
    v.sql().MemoSQL->reemplazarTodo(QStringLiteral("SELECT name, qty\nFROM t\nWHERE qty > 10"));
    aceptar(sql);
    v.sql().BImprimirSQL->click();
    const QString ts = pdfATexto(sql);
    EXPECT_TRUE(ts.contains(QLatin1String("SELECT name, qty")));
    EXPECT_LT(ts.indexOf(QLatin1String("FROM t")), ts.indexOf(QLatin1String("WHERE qty > 10")));

    const QString datos = prog.file(QStringLiteral("datos.pdf"));
    aceptar(datos);
    v.datos().BImprimirDatos->click();
    ASSERT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('|')).toStdString();
    const QString td = pdfATexto(datos);
    if (qEnvironmentVariableIsSet("TARNWICK_KEEP_PDF")) QFile::copy(datos, QStringLiteral("/tmp/datos.pdf"));
    const QStringList pags = paginas(td);
    ASSERT_GT(pags.size(), 2);
    int desde = 0;
    for (int i = 0; i < 300; ++i) {
        const QString fila = QStringLiteral("row %1").arg(i, 3, 10, QLatin1Char('0'));
        const int at = td.indexOf(fila, desde);
        ASSERT_GE(at, 0) << fila.toStdString() << " missing or out of order";
        desde = at;
    }
    for (int i = 0; i < pags.size(); ++i) {
        EXPECT_TRUE(pags[i].contains(QLatin1String("Tarnwick"))) << i;
        const QStringList lineas = pags[i].trimmed().split(QLatin1Char('\n'));
        EXPECT_EQ(lineas.last().trimmed(), QString::number(i + 1)) << "page number at the bottom of page " << i;
    }
    // pdftotext spaces words as it measures them: compare with blanks folded.
    EXPECT_TRUE(pags[1].simplified().contains(QLatin1String("Table Name: t (continued)")));
    // No temporary file is left beside the PDFs.
    EXPECT_EQ(QDir(prog.path()).entryList({QStringLiteral(".*.pdf.*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ImprimirTest, AFailedPdfLeavesTheOlderFileWhole) {
    TFPrincipal &v = abrir();
    // A folder that does not exist: nothing can be written there.
    aceptar(prog.file(QStringLiteral("missing/out.pdf")));
    v.sql().BImprimirSQL->click();
    EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("Cannot write \"") + prog.file(QStringLiteral("missing/out.pdf")) +
                                        QStringLiteral("\": No such file or directory")});
    EXPECT_FALSE(v.PrinterObj1->Busy());

    // A report abandoned half-way leaves the file it would have replaced as it was.
    const QString viejo = prog.file(QStringLiteral("old.pdf"));
    escribirArchivo(viejo, "old content");
    p.limpiar();
    aceptar(viejo);
    ASSERT_TRUE(v.PrinterObj1->ShowPrintDialog());
    v.PrinterObj1->BeginReport();
    v.PrinterObj1->PrintLines(QString(), {QStringLiteral("half")}, 0, 0, false, 0);
    v.PrinterObj1->AbortReport();
    EXPECT_EQ(leerArchivo(viejo), QByteArray("old content"));
    EXPECT_EQ(QDir(prog.path()).entryList({QStringLiteral(".old.pdf*")}, QDir::Files | QDir::Hidden), QStringList());
}

namespace {

// The hidden files and others beside a PDF: what a print left in its folder.
QStringList junto(const QString &dir, const QString &pdf) {
    QStringList out = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    out.removeAll(pdf);
    out.removeAll(QStringLiteral("filler"));
    return out;
}

} // namespace

// The disk fills up while the PDF is written: the report fails with the system's reason,
// and the older PDF stays byte for byte.
TEST_F(ImprimirTest, APdfLargerThanTheRoomLeftKeepsTheOlderFileAndSaysWhy) {
    DiscoPequeno disco(2048);
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    TFPrincipal &v = abrir(300);
    // How large this report's PDF is, printed where there is room.
    const QString prueba = prog.file(QStringLiteral("size.pdf"));
    aceptar(prueba);
    v.datos().BImprimirDatos->click();
    ASSERT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('|')).toStdString();
    const qint64 tamano = QFileInfo(prueba).size();
    ASSERT_GT(tamano, 64 * 1024);

    const QString viejo = disco.file(QStringLiteral("old.pdf"));
    const QByteArray antes = "%PDF-1.4\n% the report printed last week\n%%EOF\n";
    escribirArchivo(viejo, antes);
    disco.llenar();
    // Room for all of the new PDF but its last 16 KiB.
    QFile relleno(disco.file(QStringLiteral("filler")));
    ASSERT_TRUE(relleno.resize(relleno.size() - (tamano - 16 * 1024)));

    aceptar(viejo);
    v.datos().BImprimirDatos->click();
    EXPECT_EQ(p.mensajes(),
              QStringList{QStringLiteral("Cannot write \"") + viejo + QStringLiteral("\": No space left on device")});
    EXPECT_EQ(leerArchivo(viejo), antes);
    EXPECT_EQ(junto(disco.path(), QStringLiteral("old.pdf")), QStringList());
    EXPECT_FALSE(v.PrinterObj1->Busy());
}

// ---- Killed, stopped ---------------------------------------------------------------------

// A child process prints 20,000 lines to the PDF named in TARNWICK_HIJO_PDF and is killed
// the first time the printer lets the window in from page 3 on (at most every 50 ms, so
// the report must last longer than that even on a fast machine); with TARNWICK_HIJO_NOMBRADO=1 its temporary file has a name,
// as on a file system without unnamed files.
namespace {
const bool hijoImpresionMatada = registrarHijo("impresion-matada", [] {
    ArchivoSeguro::permitirSinNombre(qgetenv("TARNWICK_HIJO_NOMBRADO") != "1");
    QWidget dueno;
    TPrinterObj prn(&dueno);
    prn.device().qprinter()->setOutputFormat(QPrinter::PdfFormat);
    prn.device().qprinter()->setOutputFileName(qEnvironmentVariable("TARNWICK_HIJO_PDF"));
    prn.device().printerChanged();
    prn.entrePaginas = [](int pagina) {
        if (pagina >= 3)
            ::raise(SIGKILL);
    };
    QStringList lineas;
    for (int i = 0; i < 20000; ++i) lineas << QStringLiteral("line %1").arg(i);
    prn.BeginReport();
    prn.PrintLines(QString(), lineas, 0, 0, false, 0);
    prn.EndReport();
    return 0;
});
} // namespace

TEST_F(ImprimirTest, AKilledPrintLeavesNothingBehindAtTheNextPrint) {
    ASSERT_TRUE(hijoImpresionMatada);
    TFPrincipal &v = abrir();
    v.sql().MemoSQL->reemplazarTodo(QStringLiteral("SELECT 1"));
    for (const bool nombrado : {false, true}) {
        SCOPED_TRACE(nombrado ? "named temporary file" : "unnamed temporary file");
        TempDir dir;
        const QString pdf = dir.file(QStringLiteral("out.pdf"));
        escribirArchivo(pdf, "old pdf");
        ASSERT_TRUE(lanzarHijo("impresion-matada", {QStringLiteral("TARNWICK_HIJO_PDF=") + pdf,
                                                    QStringLiteral("TARNWICK_HIJO_NOMBRADO=") +
                                                        QLatin1String(nombrado ? "1" : "0")}));
        EXPECT_EQ(leerArchivo(pdf), QByteArray("old pdf"));
        // An unnamed file went with the process; a named one is still there.
        const QStringList dejado = junto(dir.path(), QStringLiteral("out.pdf"));
        if (nombrado) {
            ASSERT_EQ(dejado.size(), 1);
            EXPECT_TRUE(dejado.first().startsWith(QLatin1String(".out.pdf.tmp-"))) << dejado.first().toStdString();
        } else {
            EXPECT_EQ(dejado, QStringList());
        }

        p.limpiar();
        aceptar(pdf);
        v.sql().BImprimirSQL->click();
        EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(leerArchivo(pdf).startsWith("%PDF-"));
        EXPECT_EQ(junto(dir.path(), QStringLiteral("out.pdf")), QStringList());
    }
}

// Stop, or Esc wherever the focus is, ends a long print between pages: the report is
// dropped as a failed one is, the older PDF stays, and a result still being read in the
// SQL panel goes on afterwards.
TEST_F(ImprimirTest, StopOrEscEndsALongPrintAndKeepsTheOlderPdf) {
    TFPrincipal &v = abrir(1000); // the grid's row limit
    v.show();
    v.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
    // A result read in slices meanwhile: 1000 x 1000 rows.
    v.sql().MemoSQL->reemplazarTodo(QStringLiteral("SELECT a.id, b.id FROM t a, t b"));
    v.sql().BEjecutarSQL->click();
    ASSERT_TRUE(v.LQuerySQL.fetching());
    v.ponerEstado(2, QStringLiteral("Last Query Execution Time: 5 ms"));

    const QString viejo = prog.file(QStringLiteral("old.pdf"));
    const QByteArray antes = "%PDF-1.4\n% last week's report\n%%EOF\n";
    const QString pagina = QStringLiteral(" Printing: page %1") + QChar(0x2026);
    struct Caso {
        const char *nombre;
        std::function<void()> parar;
    };
    const Caso casos[] = {
        {"Stop", [&] { QTest::mouseClick(v.sql().BPararSQL, Qt::LeftButton); }},
        {"Esc in the Table Data grid", [&] { QTest::keyClick(v.datos().DBGDatos, Qt::Key_Escape); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        escribirArchivo(viejo, antes);
        p.limpiar();
        // The pages the status bar showed while the window answered, and Stop (or Esc)
        // once the window was let in twice.
        QList<int> vistas;
        QTimer reloj;
        reloj.setInterval(1);
        QObject::connect(&reloj, &QTimer::timeout, [&] {
            const QString t = v.textoEstado(2);
            if (!v.PrinterObj1->Busy() || !t.startsWith(QLatin1String(" Printing: page ")))
                return;
            const int n = t.mid(16).chopped(1).toInt();
            ASSERT_EQ(t, pagina.arg(n));
            if (vistas.isEmpty() || vistas.last() != n)
                vistas << n;
            // The second time the window is let in: how many pages that takes depends on
            // the machine's speed (it is let in at most every 50 ms).
            if (vistas.size() >= 2)
                c.parar();
        });
        reloj.start();
        aceptar(viejo);
        v.datos().BImprimirDatos->click();
        reloj.stop();
        EXPECT_EQ(p.mensajes(), QStringList{QStringLiteral("Printing was stopped; nothing was printed.")});
        // The window answered between pages, page after page, and the print ended at the
        // stop, well before its last page (about 20).
        ASSERT_GE(vistas.size(), 2);
        EXPECT_TRUE(std::is_sorted(vistas.begin(), vistas.end()));
        EXPECT_EQ(v.PrinterObj1->PageNr(), vistas.last() - 1); // no page laid out after it
        EXPECT_EQ(leerArchivo(viejo), antes);
        EXPECT_EQ(junto(prog.path(), QStringLiteral("old.pdf")).filter(QStringLiteral(".pdf")), QStringList());
        EXPECT_FALSE(v.PrinterObj1->Busy());
        EXPECT_EQ(v.textoEstado(2), QStringLiteral("Last Query Execution Time: 5 ms"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The read the print paused is still going, and Stop is its again.
        EXPECT_TRUE(v.LQuerySQL.fetching());
        EXPECT_TRUE(v.sql().BPararSQL->isEnabled());
    }

    // Printed to the end, the report replaces the older PDF.
    v.sql().BPararSQL->click();
    p.limpiar();
    aceptar(viejo);
    v.datos().BImprimirDatos->click();
    EXPECT_TRUE(p.mensajes().isEmpty()) << p.mensajes().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(v.sql().BPararSQL->isEnabled());
    const QString texto = pdfATexto(viejo);
    if (hayPdfToText()) {
        EXPECT_TRUE(texto.contains(QLatin1String("row 999")));
    }
}
