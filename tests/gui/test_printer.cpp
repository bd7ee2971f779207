// The report printer on the recording device: units and print area, header and footer
// fields, page numbers and the page range, orientation changes, copies and the error
// messages; and the three report bodies: wrapped lines, tables that page, turn and
// shrink, the columns they leave out and the rows they never move.
#include "data/AppError.h"
#include "printing/PrinterObj.h"
#include "printing/RecordingPrintDevice.h"
#include "support/ScriptedPrompts.h"
#include "support/TestUtil.h"
#include "widgets/DataGrid.h"
#include "widgets/ReportList.h"
#include "widgets/TableDataModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QWidget>

namespace {

class ImpresoraTest : public ::testing::Test {
protected:
    // The raw device pointer is taken before the move, because `d` is empty afterwards. The device
    // itself then lives inside `prn`, so `dev` stays usable for the whole test.
    ImpresoraTest() {
        auto d = std::make_unique<RecordingPrintDevice>();
        dev = d.get();
        prn = std::make_unique<TPrinterObj>(&owner, std::move(d));
    }
    // Confirms the print dialog with a page range.
    void elegir(int desde = 0, int hasta = 0, int copias = 1) {
        ScriptedPrompts::Impresion r;
        r.desde = desde;
        r.hasta = hasta;
        r.copias = copias;
        // The prompts hand this answer to the very next print dialog, so it must be queued before
        // `ShowPrintDialog` runs.
        p.siImprimir(r);
        ASSERT_TRUE(prn->ShowPrintDialog());
    }
    // Font metrics come from the recording device's static helpers, and the tests build their
    // expected pixel positions from these two values.
    int altoLinea(const QFont &f) const { return RecordingPrintDevice::lineHeight(f); }
    int anchoCar(const QFont &f) const { return RecordingPrintDevice::charWidth(f); }
    // The job recorded by the most recent report. Each check reads it after `EndReport`, once all
    // of that report's sheets are in.
    const RecordingPrintDevice::Job &trabajo() const { return dev->lastJob(); }
    // The texts of one recorded sheet, in drawing order. Tests compare whole ordered lists, so an
    // extra or misplaced text fails.
    QStringList textos(int hoja) const { return trabajo().sheets.at(hoja).strings(); }

    // `p` is declared before `scope` so it exists when `scope` installs it. `owner` comes before
    // `prn`, so the printer is destroyed first and never outlives its owner widget.
    ScriptedPrompts p;
    PromptsScope scope{&p};
    QWidget owner;
    RecordingPrintDevice *dev = nullptr;
    std::unique_ptr<TPrinterObj> prn;
};

// A table made of plain texts, for the table body's geometry.
class TablaFija : public ReportTableSource {
public:
    // The column list handed back unchanged by `columns()`. In the tests, a third value of 1 goes
    // with the right-aligned Id column.
    QVector<Column> cols;
    QVector<QStringList> filas;
    QVector<Column> columns() const override { return cols; }
    int rowCount() const override { return int(filas.size()); }
    // Copies the stored strings of row `r` into `texts`. `r` must be below `rowCount()`.
    void row(int r, QStringList &texts) const override { texts = filas.at(r); }
};

} // namespace

// ---- Units, print area, fields ---------------------------------------------------------------

TEST_F(ImpresoraTest, MillimetresRoundToTheNearestPixelHalvesToEven) {
    // 254 dpi: ten pixels a millimetre, so these are exact halves.
    EXPECT_EQ(prn->mmToPixelsX(0.25f), 2);
    // At ten pixels a millimetre, 0.75 mm is 7.5 px and rounds up to the even 8, while 0.25 mm
    // (2.5 px) went down to 2. Below, 1.25 mm (12.5 px) goes down to 12.
    EXPECT_EQ(prn->mmToPixelsX(0.75f), 8);
    EXPECT_EQ(prn->mmToPixelsY(1.25f), 12);
    EXPECT_EQ(prn->mmToPixelsX(15), 150);
    // The reverse conversion gives 150 px back as exactly 15 mm.
    EXPECT_FLOAT_EQ(prn->pixelsToMmX(150), 15.0f);
}

TEST_F(ImpresoraTest, PrintAreaComesFromMarginsMinusTheUnprintableStrip) {
    // `margen` is in millimetres and is applied to all four sides. The other four fields are the
    // expected print-area edges in device pixels.
    struct Caso { float margen; int izq, arriba, der, abajo; };
    // The sheet is 2100 x 2970 px with a 50 px strip at the left and top and a 2000 x
    // 2870 px printable area.
    const Caso casos[] = {
        {20, 150, 150, 1850, 2720}, // 200 px margins less the strip
        {2, 0, 0, 2000, 2870},      // margins inside the strip: the printable area's edges
        {5, 0, 0, 2000, 2870},      // exactly the strip
    };
    // Worked case: 20 mm is 200 px, less the 50 px strip gives 150 at left and top. The right edge
    // is 2000 − 150 = 1850 and the bottom is 2870 − 150 = 2720.
    for (const Caso &c : casos) {
        prn->LeftMargin = prn->RightMargin = prn->TopMargin = prn->BottomMargin = c.margen;
        // Each case runs a full dialog and report cycle, and the area edges are read while the
        // report is open.
        elegir();
        prn->BeginReport();
        // The margin is streamed into each failure message so a failing case can be identified.
        EXPECT_EQ(prn->areaLeft(), c.izq) << c.margen;
        EXPECT_EQ(prn->areaTop(), c.arriba) << c.margen;
        EXPECT_EQ(prn->areaRight(), c.der) << c.margen;
        EXPECT_EQ(prn->areaBottom(), c.abajo) << c.margen;
        prn->EndReport();
    }
}

// Each check runs the call through `errorDe` and compares the message it yields.
TEST_F(ImpresoraTest, ErrorsCarryTheirMessages) {
    EXPECT_EQ(errorDe([&] { prn->HeaderField(9); }), QStringLiteral("Wrong headerfield number, allowed values: 1 .. 8"));
    EXPECT_EQ(errorDe([&] { prn->HeaderField(0); }), QStringLiteral("Wrong headerfield number, allowed values: 1 .. 8"));
    // Negative line numbers are allowed: field 8 defaults to −1. So the rule is on the absolute
    // value, and 0, 9 and −9 all fall outside 1..8.
    for (int n : {0, 9, -9}) {
        EXPECT_EQ(errorDe([&] { prn->HeaderField(3).setLineNr(n); }),
                  QStringLiteral("Wrong LineNr, Abs(LineNr) should be in the range: 1 .. 8"));
        EXPECT_EQ(prn->HeaderField(3).LineNr(), 3) << "the field keeps its line";
    }
    EXPECT_EQ(errorDe([&] { prn->setNrofCopies(0); }), QStringLiteral("The # copies should be > 0"));
    // The rejected zero leaves the default of one copy.
    EXPECT_EQ(prn->NrofCopies(), 1);

    // While a report is open, property changes and a second dialog are refused with one message. A
    // second `BeginReport` gets its own message.
    elegir();
    prn->BeginReport();
    const QString cambio = QStringLiteral("It is not allowed to change the printer or font properties while printing");
    EXPECT_EQ(errorDe([&] { prn->setNrofCopies(2); }), cambio);
    EXPECT_EQ(errorDe([&] { prn->ShowPrintDialog(); }), cambio);
    EXPECT_EQ(errorDe([&] { prn->BeginReport(); }), QStringLiteral("The printer is still busy with previous report"));
    // The report is closed so the fixture ends with the printer idle.
    prn->EndReport();

    // Built with no owner widget, the printer refuses to show its dialog.
    TPrinterObj sinDueno(nullptr, std::make_unique<RecordingPrintDevice>());
    EXPECT_EQ(errorDe([&] { sinDueno.ShowPrintDialog(); }), QStringLiteral("Prog.Error: No owner form assigned"));

    // No output at all: said when printing is tried, never when the printer is made.
    auto nada = std::make_unique<RecordingPrintDevice>();
    // An unavailable device is accepted at construction; both the dialog and `BeginReport` report
    // the missing printer afterwards.
    nada->setAvailable(false);
    TPrinterObj sinImpresora(&owner, std::move(nada));
    EXPECT_EQ(errorDe([&] { sinImpresora.ShowPrintDialog(); }),
              QStringLiteral("No printer found, please install first a printer"));
    EXPECT_EQ(errorDe([&] { sinImpresora.BeginReport(); }),
              QStringLiteral("No printer found, please install first a printer"));
    // The failed `BeginReport` leaves the printer not busy.
    EXPECT_FALSE(sinImpresora.Busy());
}

TEST_F(ImpresoraTest, TheSystemsPrinterIsMadeAtFirstUseWithTheSettingsGivenBefore) {
    // No device is passed here, so the printer makes its own device. Orientation and copies set
    // before then are kept and handed to it.
    TPrinterObj tarde(&owner);
    tarde.setLandscape(true);
    tarde.setNrofCopies(3);
    // Setting properties alone does not create the device; the first call to `device()` does.
    EXPECT_FALSE(tarde.hasDevice());
    EXPECT_TRUE(tarde.Landscape());
    PrintDevice &d = tarde.device();
    EXPECT_TRUE(tarde.hasDevice());
    EXPECT_TRUE(d.landscape());
    // The device created by `device()` carries the three copies set earlier.
    EXPECT_EQ(d.copies(), 3);
    // The print area follows the orientation: wider than tall.
    EXPECT_GT(tarde.PrintWidth(), tarde.PrintHeight());
}

TEST_F(ImpresoraTest, DefaultsAndResetHeaderFields) {
    // Page numbers default to field 8, whose line −1 puts it on the bottom line, as the
    // page-number test checks.
    EXPECT_EQ(prn->PageNrField, 8);
    EXPECT_EQ(prn->HeaderField(8).LineNr(), -1);
    EXPECT_EQ(prn->HeaderField(5).LineNr(), 5);
    EXPECT_EQ(prn->HeaderField(5).Alignment, 2);
    EXPECT_EQ(prn->ReportFont.family(), QStringLiteral("Arial"));
    EXPECT_EQ(prn->ReportFont.pointSizeF(), 10.0);
    // Text, line, page-number field and pen width are all changed, so the reset below is seen
    // restoring each one.
    prn->HeaderField(2).Text = QStringLiteral("x");
    prn->HeaderField(2).setLineNr(-3);
    prn->PageNrField = 0;
    prn->HeaderLineWidth = 7;
    prn->ResetHeaderFields();
    EXPECT_TRUE(prn->HeaderField(2).Text.isEmpty());
    EXPECT_EQ(prn->HeaderField(2).LineNr(), 2);
    EXPECT_EQ(prn->PageNrField, 8);
    // The reset also puts the header pen width back to 2.
    EXPECT_EQ(prn->HeaderLineWidth, 2);
}

TEST_F(ImpresoraTest, PageNumberFormats) {
    struct Caso { const char *formato; int pagina; const char *texto; };
    // The formats cover width, left justification, zero padding, a literal `%%`, an unknown `%s`
    // kept as it stands, and text with no number.
    const Caso casos[] = {
        {"%d", 3, "3"}, {"Page %d", 12, "Page 12"}, {"%3d", 7, "  7"}, {"%-3d|", 7, "7  |"},
        {"%03d", 7, "007"}, {"100%% %d", 2, "100% 2"}, {"%s %d", 4, "%s 4"}, {"no number", 1, "no number"},
    };
    // The format string is streamed into the failure message to name the failing case.
    for (const Caso &c : casos) {
        prn->PageNrFormat = QString::fromLatin1(c.formato);
        EXPECT_EQ(prn->pageNumberText(c.pagina), QString::fromLatin1(c.texto)) << c.formato;
    }
}

TEST_F(ImpresoraTest, ATwoLineHeaderFieldPushesTheNextLineDown) {
    prn->HeaderField(1).Text = QStringLiteral("first\r\nsecond");
    prn->HeaderField(1).Alignment = 0;
    prn->HeaderField(2).Text = QStringLiteral("third");
    prn->HeaderField(2).Alignment = 1;
    prn->HeaderField(3).Text = QStringLiteral("beside");
    prn->HeaderField(3).setLineNr(1); // shares line 1's top
    elegir();
    prn->BeginReport();
    prn->EndReport();
    const auto &hoja = trabajo().sheets.at(0);
    // Expected tops are counted in header-font lines from the area top: `first` and `beside` at
    // `top`, `second` at `top` + h, `third` at `top` + 2h.
    const int h = altoLinea(prn->HeaderFont);
    const int top = prn->areaTop();
    ASSERT_TRUE(hoja.find(QStringLiteral("first")));
    EXPECT_EQ(hoja.find(QStringLiteral("first"))->at.y(), top);
    EXPECT_EQ(hoja.find(QStringLiteral("second"))->at.y(), top + h);
    EXPECT_EQ(hoja.find(QStringLiteral("beside"))->at.y(), top);
    EXPECT_EQ(hoja.find(QStringLiteral("third"))->at.y(), top + 2 * h);
    // Left alignment sits one pen width in; right alignment ends one pen width short.
    EXPECT_EQ(hoja.find(QStringLiteral("first"))->at.x(), prn->areaLeft() + prn->HeaderLineWidth);
    const auto *tercero = hoja.find(QStringLiteral("third"));
    // `third` is five characters, so its left x plus five character widths should land on the
    // right edge less the pen width, within 1 px.
    EXPECT_NEAR(tercero->at.x() + 5 * anchoCar(prn->HeaderFont), prn->areaRight() - prn->HeaderLineWidth, 1);
    // The body starts below the header and two pen widths.
    EXPECT_NEAR(prn->yPosition(prn->CurrentY), top + 3 * h + 2 * prn->HeaderLineWidth, 1);
}

TEST_F(ImpresoraTest, PageNumberIsCentredOnTheBottomLine) {
    elegir();
    prn->BeginReport();
    // Two `NewPage` calls give three sheets, each expected to hold only its page number.
    prn->NewPage();
    prn->NewPage();
    // `bottomLimit` is read while the report is still open.
    const int bottomLimit = prn->bottomLimit();
    prn->EndReport();
    const int h = altoLinea(prn->HeaderFont), w = anchoCar(prn->HeaderFont);
    const int ancho = prn->areaRight() - prn->areaLeft();
    for (int i = 0; i < 3; ++i) {
        const auto &hoja = trabajo().sheets.at(i);
        ASSERT_EQ(hoja.texts.size(), 1);
        const auto &t = hoja.texts.first();
        EXPECT_EQ(t.text, QString::number(i + 1));
        // Every page number here is one digit, so centring puts its left edge at half of (area
        // width − one character width).
        EXPECT_EQ(t.at.x(), prn->areaLeft() + (ancho - w) / 2);
        EXPECT_NEAR(t.at.y(), prn->areaBottom() - h, 1);
    }
    // Report bodies stop two pen widths above the footer.
    EXPECT_NEAR(bottomLimit, prn->areaBottom() - h - 2 * prn->HeaderLineWidth, 1);
}

TEST_F(ImpresoraTest, PageRangePrintsOnlyItsSheetsButNumbersEveryPage) {
    // Only pages 2 and 3 are wanted; the loop below still produces pages 1 to 4.
    elegir(2, 3);
    EXPECT_EQ(prn->FromPage(), 2);
    EXPECT_EQ(prn->ToPage(), 3);
    prn->BeginReport();
    for (int i = 0; i < 3; ++i) {
        // The body text is tagged with `PageNr()` so each sheet can be matched to the page that
        // made it.
        prn->PrintTextAt(QStringLiteral("body %1").arg(prn->PageNr()), prn->areaLeft(), 1, prn->yPosition(prn->CurrentY));
        prn->NewPage();
    }
    // The third `NewPage` opened page 4. Its number is counted, but it is outside the range.
    EXPECT_EQ(prn->PageNr(), 4);
    prn->EndReport();
    ASSERT_EQ(trabajo().sheets.size(), 2);
    // Each recorded sheet holds its own page number first and then its body, so numbering follows
    // the true page and not the sheet index.
    EXPECT_EQ(textos(0), (QStringList{QStringLiteral("2"), QStringLiteral("body 2")}));
    EXPECT_EQ(textos(1), (QStringList{QStringLiteral("3"), QStringLiteral("body 3")}));
    EXPECT_EQ(dev->strayDrawings(), 0);
    EXPECT_TRUE(trabajo().ended);

    // A range past the end prints nothing at all; then every page again.
    elegir(9, 9);
    prn->BeginReport();
    prn->NewPage();
    prn->EndReport();
    EXPECT_TRUE(trabajo().sheets.isEmpty());
    // Going back to the default answer prints both pages again, so the earlier range is not kept.
    elegir();
    prn->BeginReport();
    prn->NewPage();
    prn->EndReport();
    EXPECT_EQ(trabajo().sheets.size(), 2);
}

TEST_F(ImpresoraTest, CancellingTheDialogLeavesThePrinterIdle) {
    // The scripted answer rejects the dialog.
    ScriptedPrompts::Impresion no;
    no.aceptar = false;
    p.siImprimir(no);
    EXPECT_FALSE(prn->ShowPrintDialog());
    EXPECT_FALSE(prn->Busy());
    EXPECT_TRUE(dev->jobs().isEmpty());
    // The dialog is still offered pages 1 to 1000.
    EXPECT_EQ(p.ultimaImpresion().minPage, 1);
    EXPECT_EQ(p.ultimaImpresion().maxPage, 1000);
}

TEST_F(ImpresoraTest, CopiesAndTitleReachTheJob) {
    prn->HeaderField(1).Text = QStringLiteral("Tarnwick ");
    // Three copies are asked for through the dialog answer, and the printer's own copy count
    // follows it.
    elegir(0, 0, 3);
    EXPECT_EQ(prn->NrofCopies(), 3);
    prn->BeginReport();
    EXPECT_TRUE(prn->Busy());
    // If no override cursor is set, the comparison falls back to an arrow cursor, so the wait
    // cursor must really be set while the report is open.
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::WaitCursor);
    prn->EndReport();
    EXPECT_FALSE(prn->Busy());
    // `EndReport` removes the override cursor again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(trabajo().copies, 3);
    // The job title ends with header field 1's text, including its trailing space.
    EXPECT_EQ(trabajo().title, QStringLiteral("Tarnwick: Tarnwick "));
}

TEST_F(ImpresoraTest, TurningThePaperMidReportStartsANewPage) {
    elegir();
    prn->BeginReport();
    // The portrait right edge is kept so the landscape area can be seen to be wider.
    const int anchoRetrato = prn->areaRight();
    // Turning the paper mid-report starts page 2 in landscape.
    prn->setLandscape(true);
    EXPECT_TRUE(prn->Landscape());
    EXPECT_EQ(prn->PageNr(), 2);
    EXPECT_GT(prn->areaRight(), anchoRetrato);
    // Setting the orientation it already has starts no page.
    prn->setLandscape(true); // already so: nothing happens
    EXPECT_EQ(prn->PageNr(), 2);
    // Turning back starts page 3 in portrait.
    prn->setLandscape(false);
    prn->EndReport();
    ASSERT_EQ(trabajo().sheets.size(), 3);
    EXPECT_FALSE(trabajo().sheets[0].landscape);
    EXPECT_TRUE(trabajo().sheets[1].landscape);
    EXPECT_FALSE(trabajo().sheets[2].landscape);
    // Sheet 2 got no body, so only its page number is recorded.
    EXPECT_EQ(textos(1), QStringList{QStringLiteral("2")});
    EXPECT_FALSE(prn->Landscape()) << "the stored orientation is untouched by a report";
}

TEST_F(ImpresoraTest, FramedHeaderSitsAroundTheHeaderFields) {
    prn->DrawBoxAroundHeader = true;
    prn->HeaderField(1).Text = QStringLiteral("Tarnwick ");
    prn->HeaderField(1).Alignment = 1;
    elegir();
    prn->BeginReport();
    prn->EndReport();
    const auto &rects = trabajo().sheets.at(0).rects;
    ASSERT_EQ(rects.size(), 1);
    const QRect r = rects.first().rect;
    // The frame is expected to span the full area width. It starts one pen width above the area
    // top and ends one header line plus one pen width below it.
    const int h = altoLinea(prn->HeaderFont), w = prn->HeaderLineWidth;
    // The header frame is drawn as an outline, not a fill.
    EXPECT_FALSE(rects.first().filled);
    EXPECT_EQ(r.left(), prn->areaLeft());
    EXPECT_EQ(r.right(), prn->areaRight());
    EXPECT_EQ(r.top(), prn->areaTop() - w);
    EXPECT_NEAR(r.bottom(), prn->areaTop() + h + w, 1);
}

TEST_F(ImpresoraTest, AnAbortedReportLeavesThePrinterFree) {
    elegir();
    prn->BeginReport();
    prn->NewPage();
    // Aborting during page 2 marks the job aborted, frees the printer and removes the wait cursor.
    prn->AbortReport();
    EXPECT_FALSE(prn->Busy());
    EXPECT_TRUE(trabajo().aborted);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A new report can start right after the abort.
    elegir();
    prn->BeginReport();
    prn->EndReport();
    EXPECT_TRUE(trabajo().ended);

    // An output that cannot be completed is reported, and the printer is free again.
    dev->failNextEnd(QStringLiteral("disk full"));
    elegir();
    prn->BeginReport();
    EXPECT_EQ(errorDe([&] { prn->EndReport(); }), QStringLiteral("disk full"));
    EXPECT_FALSE(prn->Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- Lines ---------------------------------------------------------------------------------------

TEST_F(ImpresoraTest, ALongLineWrapsAtWordsAndATooLongWordIsClipped) {
    elegir();
    prn->BeginReport();
    // `cw` and `h` are the report font's character width and line height.
    const int cw = anchoCar(prn->ReportFont), h = altoLinea(prn->ReportFont);
    // 40 mm of text: 400 px, so 400 / cw characters a line.
    const int porLinea = 400 / cw;
    // Example: with `cw` = 20, `porLinea` is 20 and `palabra` is 6 characters. Three words and two
    // spaces take 20, so the fourth word must wrap. `larga` is 40 characters, twice a line.
    const QString palabra(porLinea / 3, QLatin1Char('w'));
    const QString larga(porLinea * 2, QLatin1Char('X'));
    const int y0 = prn->yPosition(prn->CurrentY);
    // The last four arguments are read as: left 10 mm, width 40 mm, `false` for no frame (the
    // paged test passes `true` and gets one), and a group size of 0.
    prn->PrintLines(QString(), {palabra + QLatin1Char(' ') + palabra + QLatin1Char(' ') + palabra + QLatin1Char(' ') + palabra,
                                larga, QStringLiteral("a\tb")},
                    10, 40, false, 0);
    prn->EndReport();
    // `t[0]` is the page number, so the body's texts start at `t[1]`.
    const auto &t = trabajo().sheets.at(0).texts;
    // `L` and `R` are the 10 mm left edge and the 50 mm right edge (left plus width) in pixels.
    const int L = prn->xPosition(10), R = prn->xPosition(50);
    // Line 1: three pieces fit, the fourth goes to the next line at the left edge.
    ASSERT_GE(t.size(), 7);
    EXPECT_EQ(t[1].text, palabra);
    // Each line's text sits a fifth of a line height below its line's top.
    EXPECT_EQ(t[1].at, QPoint(L, y0 + h / 5));
    EXPECT_EQ(t[2].text, QLatin1Char(' ') + palabra);
    EXPECT_EQ(t[3].text, QLatin1Char(' ') + palabra);
    EXPECT_EQ(t[4].text, QLatin1Char(' ') + palabra);
    // The wrapped fourth piece keeps its leading space but starts at the left edge, one line down.
    EXPECT_EQ(t[4].at, QPoint(L, y0 + h / 5 + h));
    // The word wider than the line: on a line of its own, clipped at the right edge.
    EXPECT_EQ(t[5].text, larga);
    EXPECT_EQ(t[5].at, QPoint(L, y0 + h / 5 + 2 * h));
    // The over-long word is drawn whole but clipped to exactly `L`..`R`.
    ASSERT_TRUE(t[5].clipped);
    EXPECT_EQ(t[5].clip.left(), L);
    EXPECT_EQ(t[5].clip.left() + t[5].clip.width(), R);
    // A short line is one cell; its tab is printed as it stands.
    EXPECT_EQ(t[6].text, QStringLiteral("a\tb"));
}

TEST_F(ImpresoraTest, LinesBreakPagesRepeatTheirTitleAndKeepOutOfTheFooter) {
    elegir();
    prn->BeginReport();
    QStringList lineas;
    for (int i = 0; i < 200; ++i) lineas << QStringLiteral("line %1").arg(i);
    // 200 lines cannot fit one page, so the title and a frame are expected on every sheet.
    prn->PrintLines(QStringLiteral("Title"), lineas, 0, 0, true, 0);
    // Read before `EndReport`, `PageNr` is the number of pages made, which must equal the recorded
    // sheets.
    const int hojas = prn->PageNr();
    prn->EndReport();
    ASSERT_GT(hojas, 1);
    ASSERT_EQ(trabajo().sheets.size(), hojas);
    const int h = altoLinea(prn->ReportFont);
    QStringList impresas;
    for (int s = 0; s < hojas; ++s) {
        const auto &hoja = trabajo().sheets.at(s);
        // Later sheets repeat the title with "  (continued)", preceded by two spaces.
        EXPECT_TRUE(hoja.find(s == 0 ? QStringLiteral("Title") : QStringLiteral("Title  (continued)"))) << s;
        EXPECT_EQ(hoja.rects.size(), 1) << "one frame a page";
        for (const auto &t : hoja.texts) {
            if (!t.text.startsWith(QLatin1String("line ")))
                continue;
            impresas << t.text;
            // Every line must end at or above `bottomLimit`, so no line reaches the footer.
            EXPECT_LE(t.at.y() + h, prn->bottomLimit()) << t.text.toStdString();
            EXPECT_GE(t.at.x(), prn->areaLeft() + anchoCar(prn->ReportFont)) << "boxed text sits inside its frame";
        }
    }
    // The collected lines must equal the input in order: none lost, repeated or reordered across
    // page breaks.
    EXPECT_EQ(impresas, lineas);
}

TEST_F(ImpresoraTest, KeepTogetherMovesAWholeGroupToTheNextPage) {
    elegir();
    prn->BeginReport();
    // `g` is the fifth-of-a-line gap seen above each line's text.
    const int h = altoLinea(prn->ReportFont), g = h / 5;
    // Leave room for 3 lines on page 1, then ask for groups of 4.
    const int libre = prn->bottomLimit() - prn->yPosition(prn->CurrentY) - g;
    const int lineasQueCaben = (libre - 2 * g) / h;
    QStringList relleno;
    for (int i = 0; i < lineasQueCaben - 3; ++i) relleno << QStringLiteral("fill");
    prn->PrintLines(QString(), relleno, 0, 0, false, 0);
    prn->PrintLines(QString(), {QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g3"), QStringLiteral("g4")}, 0,
                    0, false, 4);
    prn->EndReport();
    ASSERT_EQ(trabajo().sheets.size(), 2);
    EXPECT_FALSE(trabajo().sheets[0].find(QStringLiteral("g1")));
    EXPECT_TRUE(trabajo().sheets[1].find(QStringLiteral("g4")));
}

TEST_F(ImpresoraTest, AnEmptyListOfLinesPrintsOnlyTheHeaderAndFooter) {
    elegir();
    prn->BeginReport();
    // With no lines and no frame, nothing but the footer is drawn.
    prn->PrintLines(QString(), {}, 5, prn->PrintWidth() - 8, false, 0);
    prn->EndReport();
    ASSERT_EQ(trabajo().sheets.size(), 1);
    EXPECT_EQ(textos(0), QStringList{QStringLiteral("1")});
}

// ---- Tables -----------------------------------------------------------------------------------

TEST_F(ImpresoraTest, AWideTableTurnsToLandscapeShrinksAndTurnsBack) {
    TablaFija t;
    // Each column is given a title, `true` and 0.
    for (int c = 0; c < 6; ++c) t.cols.append({QStringLiteral("C%1").arg(c), true, 0});
    // Each column 100 characters wide: far wider than a landscape page.
    t.filas.append(QStringList(6, QString(100, QLatin1Char('v'))));
    elegir();
    prn->BeginReport();
    // The third colour fills the table head. The fourth and fifth decide whether lines are drawn
    // between rows and between columns, as the colours test shows.
    prn->PrintTable(QStringLiteral("Wide"), t, Qt::white, Qt::black, Qt::black, -1);
    // After the table, the orientation is back to portrait.
    EXPECT_FALSE(prn->Landscape()) << "back to the orientation the body found";
    prn->EndReport();
    const auto &hojas = trabajo().sheets;
    // Sheet 1 stays portrait and empty. The table is printed on a landscape sheet 2, and turning
    // back starts sheet 3 in portrait.
    ASSERT_EQ(hojas.size(), 3);
    EXPECT_FALSE(hojas[0].landscape);
    EXPECT_TRUE(hojas[1].landscape);
    EXPECT_FALSE(hojas[2].landscape);
    EXPECT_TRUE(hojas[1].find(QStringLiteral("Wide")));
    // The shrunk table fits between the landscape print area's edges; cells are clipped.
    const auto &marco = hojas[1].rects.last().rect;
    // 2870 and 150 are the long side and the margins used to check the frame width.
    const int anchoApaisado = 2870 - 150 - 150; // landscape: the long side less the margins
    EXPECT_GE(marco.left(), 150);
    EXPECT_LE(marco.right() - marco.left(), anchoApaisado);
    // The shrunk frame may fall short of the full landscape width by at most 6 px.
    EXPECT_GE(marco.right() - marco.left(), anchoApaisado - 6) << "and fills it";
    int celdas = 0;
    for (const auto &tx : hojas[1].texts)
        if (tx.text.startsWith(QLatin1Char('v'))) {
            ++celdas;
            EXPECT_TRUE(tx.clipped);
            EXPECT_LT(tx.clip.width(), 100 * anchoCar(prn->ReportFont));
        }
    EXPECT_EQ(celdas, 6);
    // Sheet 3 holds only its page number.
    EXPECT_EQ(QStringList(hojas[2].strings()), QStringList{QStringLiteral("3")});
}

TEST_F(ImpresoraTest, ALongTableRepeatsItsHeadAndNeverRunsIntoTheFooter) {
    TablaFija t;
    // The Id column is given 1 as its third value; its numbers are checked below to be
    // right-aligned.
    t.cols = {{QStringLiteral("Id"), true, 1}, {QStringLiteral("Name"), true, 0}};
    for (int i = 0; i < 150; ++i) t.filas.append({QString::number(i), QStringLiteral("name %1").arg(i)});
    elegir();
    prn->BeginReport();
    prn->PrintTable(QStringLiteral("Table Name: t"), t, Qt::white, Qt::black, Qt::black, -1);
    prn->EndReport();
    const auto &hojas = trabajo().sheets;
    ASSERT_GT(hojas.size(), 2);
    const int h = altoLinea(prn->ReportFont);
    QStringList nombres;
    for (int s = 0; s < hojas.size(); ++s) {
        const auto &hoja = hojas[s];
        // Every sheet repeats the title (with "  (continued)" after page 1) and both column heads.
        const QString titulo = s == 0 ? QStringLiteral("Table Name: t") : QStringLiteral("Table Name: t  (continued)");
        ASSERT_TRUE(hoja.find(titulo)) << s;
        EXPECT_TRUE(hoja.find(QStringLiteral("Id")));
        EXPECT_TRUE(hoja.find(QStringLiteral("Name")));
        for (const auto &tx : hoja.texts)
            if (tx.text.startsWith(QLatin1String("name "))) {
                nombres << tx.text;
                EXPECT_LE(tx.at.y() + h, prn->bottomLimit());
            }
        // Each page: the filled head, the frame; lines between rows and columns.
        ASSERT_EQ(hoja.rects.size(), 2);
        EXPECT_TRUE(hoja.rects[0].filled);
        EXPECT_FALSE(hoja.rects[1].filled);
        EXPECT_LE(hoja.rects[1].rect.bottom(), prn->bottomLimit());
        EXPECT_GT(hoja.lines.size(), 1);
    }
    // All 150 rows must appear, first to last, over the pages.
    ASSERT_EQ(nombres.size(), 150);
    EXPECT_EQ(nombres.first(), QStringLiteral("name 0"));
    EXPECT_EQ(nombres.last(), QStringLiteral("name 149"));
    // The numbers are right-aligned: they end where the column ends.
    const auto *cero = hojas[0].find(QStringLiteral("0"));
    const auto *ciento = hojas.last().find(QStringLiteral("149"));
    ASSERT_TRUE(cero && ciento);
    // "0" is one character and "149" three. Equal right edges mean the column is right-aligned.
    EXPECT_EQ(cero->at.x() + anchoCar(prn->ReportFont), ciento->at.x() + 3 * anchoCar(prn->ReportFont));
}

TEST_F(ImpresoraTest, TableColumnsAreCentredAndLinedByColoursAB) {
    TablaFija t;
    // Two columns and two rows allow one line between the rows and one between the columns.
    t.cols = {{QStringLiteral("A"), true, 0}, {QStringLiteral("B"), true, 0}};
    t.filas = {{QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("3"), QStringLiteral("4")}};
    struct Caso { QColor a, b; int horizontales, verticales; };
    // White draws no lines and black draws them: the first colour controls row lines, the second
    // column lines.
    const Caso casos[] = {
        {Qt::white, Qt::white, 0, 0}, {Qt::black, Qt::white, 1, 0}, {Qt::white, Qt::black, 0, 1}, {Qt::black, Qt::black, 1, 1},
    };
    for (const Caso &c : casos) {
        elegir();
        prn->BeginReport();
        prn->PrintTable(QString(), t, Qt::white, c.a, c.b, -1);
        prn->EndReport();
        const auto &hoja = trabajo().sheets.at(0);
        int h = 0, v = 0;
        // A line whose endpoints share a y is counted as horizontal; any other as vertical.
        for (const auto &l : hoja.lines) (l.from.y() == l.to.y() ? h : v)++;
        EXPECT_EQ(h, c.horizontales);
        EXPECT_EQ(v, c.verticales);
        const QRect marco = hoja.rects.last().rect;
        // The frame's left and right gaps to the area edges must match within 1 px, so the table
        // is centred.
        EXPECT_NEAR(marco.left() - prn->areaLeft(), prn->areaRight() - marco.right(), 1) << "centred";
    }
}

TEST_F(ImpresoraTest, AnEmptyListViewPrintsItsHeadAndAClosedEmptyTable) {
    ReportList lista;
    // Each column is given a title and a width.
    lista.setColumnas({{"FieldName", 100}, {"Type", 80}});
    elegir();
    prn->BeginReport();
    prn->PrintListView(QStringLiteral("Fields"), lista, Qt::white, Qt::white, Qt::white, 0);
    prn->EndReport();
    const auto &hoja = trabajo().sheets.at(0);
    // Only the page number, the title and the two column heads are printed.
    EXPECT_EQ(hoja.strings(), (QStringList{QStringLiteral("1"), QStringLiteral("Fields"), QStringLiteral("FieldName"),
                                           QStringLiteral("Type")}));
    // The head and the frame are still drawn as two rectangles, and white colours give no lines.
    EXPECT_EQ(hoja.rects.size(), 2);
    EXPECT_TRUE(hoja.lines.isEmpty());
}

TEST_F(ImpresoraTest, ListViewLeavesOutHiddenAndNarrowColumns) {
    ReportList lista;
    // A minimum section size of 0 lets the 4 px width of Type stick.
    lista.header()->setMinimumSectionSize(0);
    lista.setColumnas({{"FieldName", 100}, {"Type", 4}, {"Default", 100}, {"Null", 100}});
    // Default is hidden and Type is 4 px wide. Both are expected to be left out of the printout,
    // along with their cells.
    lista.setColumnHidden(2, true);
    // The first value fills the FieldName column and the list holds the other three cells.
    lista.agregarFila({QStringLiteral("id"), {QStringLiteral("INTEGER"), QStringLiteral("0"), QStringLiteral("Yes")}});
    elegir();
    prn->BeginReport();
    prn->PrintListView(QString(), lista, Qt::white, Qt::white, Qt::white, 0);
    prn->EndReport();
    EXPECT_EQ(textos(0), (QStringList{QStringLiteral("1"), QStringLiteral("FieldName"), QStringLiteral("Null"),
                                      QStringLiteral("id"), QStringLiteral("Yes")}));
}

TEST_F(ImpresoraTest, DataSetPrintsTheGridsColumnsAndLeavesTheCurrentRowAlone) {
    TempDir dir;
    const QString db = dir.file(QStringLiteral("d.db"));
    crearBase(db, {"CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, secret TEXT, tiny TEXT, ok BOOLEAN, pic BLOB)",
                   "INSERT INTO t VALUES (1, 'ana', 's1', 'x', 1, x'00'), (2, 'bob\nline', 's2', 'y', 0, NULL), "
                   "(3, 'cy', 's3', 'z', NULL, NULL)"});
    SqliteConnection conn;
    conn.setDatabase(db);
    conn.connect();
    TableData datos(conn);
    datos.setTableName(QStringLiteral("t"));
    datos.open();
    TableDataModel modelo(datos);
    DataGrid grilla;
    grilla.setModel(&modelo);
    // A minimum section size of 0 lets column 3 keep its 4 px width.
    grilla.horizontalHeader()->setMinimumSectionSize(0);
    // `secret` is hidden and `tiny` is 4 px wide. Neither is expected in the printout.
    grilla.setColumnHidden(2, true);
    grilla.setColumnWidth(3, 4);
    // The current row is set to 1 before printing, and `movimientos` counts every cursor change
    // signal from then on.
    datos.moveTo(1);
    int movimientos = 0;
    QObject::connect(&modelo, &TableDataModel::cursorCambiado, [&] { ++movimientos; });

    elegir();
    prn->BeginReport();
    prn->PrintDataSet(QStringLiteral("Table Name: t"), modelo, grilla, Qt::white, Qt::black, Qt::black);
    prn->EndReport();
    // Printing must leave the current row at 1 without emitting a single cursor change.
    EXPECT_EQ(datos.currentRow(), 1);
    EXPECT_EQ(movimientos, 0);
    // Expected cells: the newline in `bob\nline` printed as a space, booleans as True/False, a
    // blob as "(BLOB)", and NULLs as empty strings.
    EXPECT_EQ(textos(0), (QStringList{QStringLiteral("1"), QStringLiteral("Table Name: t"), QStringLiteral("id"),
                                      QStringLiteral("name"), QStringLiteral("ok"), QStringLiteral("pic"),
                                      QStringLiteral("1"), QStringLiteral("ana"), QStringLiteral("True"),
                                      QStringLiteral("(BLOB)"), QStringLiteral("2"), QStringLiteral("bob line"),
                                      QStringLiteral("False"), QString(), QStringLiteral("3"), QStringLiteral("cy"),
                                      QString(), QString()}));
}

// A framed header keeps its bottom line: the body (here a title and a line of text)
// starts a small gap below it.
TEST_F(ImpresoraTest, TheBodyStartsAGapBelowTheHeadersFrame) {
    // The header frame is on, so the body has a frame line to keep clear of.
    prn->DrawBoxAroundHeader = true;
    prn->HeaderField(1).Text = QStringLiteral("Tarnwick ");
    prn->HeaderField(1).Alignment = 1;
    elegir();
    prn->BeginReport();
    // A title and one line at 5 mm in from the left, with no frame around them.
    prn->PrintLines(QStringLiteral("Title"), {QStringLiteral("first line")}, 5, 0, false, 0);
    prn->EndReport();
    const auto &hoja = trabajo().sheets.at(0);
    ASSERT_FALSE(hoja.rects.isEmpty());
    const auto &marco = hoja.rects.first();
    // `bajoLinea` is the lower edge of the stroked frame line: the rectangle bottom plus half the
    // pen width, rounded up. A pen of 2 adds 1 and a pen of 3 adds 2.
    const int bajoLinea = marco.rect.bottom() + (marco.penWidth + 1) / 2;
    ASSERT_TRUE(hoja.find(QStringLiteral("Title")));
    // The title must start at least 1 mm, in pixels, below that edge, allowing 1 px for rounding.
    EXPECT_GE(hoja.find(QStringLiteral("Title"))->at.y(), bajoLinea + prn->mmToPixelsY(1) - 1);
    EXPECT_GT(hoja.find(QStringLiteral("first line"))->at.y(), hoja.find(QStringLiteral("Title"))->at.y());
}
