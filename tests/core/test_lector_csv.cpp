// Reading CSV: what spreadsheets and RFC 4180 write (quotes, line breaks of every kind,
// byte-order marks, encodings), records cut by the reader's block boundaries, the two
// errors with their lines, the separator and encoding found from the file, and the
// judgement of each field's number against SQLite itself.
#include "common/ImportarCSV.h"
#include "common/LectorCSV.h"
#include "common/TiposCSV.h"
#include "data/AppError.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

#include <sqlite3.h>

#include <cstdio>
#include <random>

namespace {

// Every record of `bytes`, fields joined by "|", a quoted field marked with «».
QStringList leer(const QByteArray &bytes, OpcionesLecturaCSV o = {}) {
    // Reads every record from bytes in memory; each field is a pointer and a byte count, turned
    // into text at once.
    QStringList out;
    LectorCSV l(bytes, o);
    while (l.siguiente()) {
        QStringList campos;
        for (const CampoCSV &c : l.campos()) {
            const QString t = QString::fromUtf8(c.p, c.n);
            campos << (c.entreComillas ? QStringLiteral("«") + t + QStringLiteral("»") : t);
        }
        out << campos.join(QLatin1Char('|'));
    }
    return out;
}

// The text of the error the reader raises, through errorDe.
QString errorAlLeer(const QByteArray &bytes, OpcionesLecturaCSV o = {}) {
    return errorDe([&] { leer(bytes, o); });
}

} // namespace

TEST(LectorCSV, ReadsWhatSpreadsheetsWrite) {
    struct Caso {
        const char *nombre;
        QByteArray entrada;
        QStringList esperado;
        // Comma and double quote unless a case says otherwise.
        char sep = ',';
        char comilla = '"';
    };
    // Text after a closing quote joins the field, a quote inside an unquoted field is a plain
    // character, blanks outside quotes stay, blank lines hold no record when the file has several
    // columns but are an empty field in a one-column file, and quote 0 turns quoting off.
    const Caso casos[] = {
        {"plain, LF", "a,b\n1,2\n", {"a|b", "1|2"}},
        {"CR LF and no final line end", "a,b\r\n1,2", {"a|b", "1|2"}},
        {"CR alone", "a,b\r1,2\r", {"a|b", "1|2"}},
        {"mixed line ends", "a,b\r\n1,2\n3,4\r5,6", {"a|b", "1|2", "3|4", "5|6"}},
        {"separator, doubled quote, line breaks inside quotes",
         "x,y\n\"a,b\",\"say \"\"hi\"\"\"\n\"l1\r\nl2\",\"l1\rl2\nl3\"\n",
         {"x|y", "«a,b»|«say \"hi\"»", "«l1\r\nl2»|«l1\rl2\nl3»"}},
        {"empty field vs written empty text", "a,b,c\n,\"\",x\n", {"a|b|c", "|«»|x"}},
        {"trailing separator gives an empty last field", "a,b\n1,\n", {"a|b", "1|"}},
        {"text after a closing quote is kept", "a,b\n\"ab\"c,d\n", {"a|b", "«abc»|d"}},
        {"a quote inside an unquoted field is a character", "a,b\n5\"2,x\"y\n", {"a|b", "5\"2|x\"y"}},
        {"blanks around fields are kept", "a,b\n 1 , \" x \" \n", {"a|b", " 1 | \" x \" "}},
        {"blank lines in a file of several columns hold no record", "\na,b\n\n1,2\r\n\r\n3,4\n\n", {"a|b", "1|2", "3|4"}},
        {"a blank line in a one-column file is an empty field", "a\n\n1\n", {"a", "", "1"}},
        {"semicolon", "a;b\n\"1;5\";2\n", {"a|b", "«1;5»|2"}, ';'},
        {"tab", "a\tb\n1\t2\n", {"a|b", "1|2"}, '\t'},
        {"single quote", "a,b\n'it''s',\"x\"\n", {"a|b", "«it's»|\"x\""}, ',', '\''},
        {"no quote character", "a,b\n\"x\",y\n", {"a|b", "\"x\"|y"}, ',', 0},
        {"a UTF-8 byte-order mark is left out", "\xEF\xBB\xBF" "a,b\n1,2\n", {"a|b", "1|2"}},
    };
    for (const Caso &c : casos) {
        OpcionesLecturaCSV o;
        o.separador = c.sep;
        o.comilla = c.comilla;
        EXPECT_EQ(leer(c.entrada, o), c.esperado) << c.nombre;
    }
}

TEST(LectorCSV, MalformedRecordsStopWithTheirLine) {
    struct Caso {
        QByteArray entrada;
        const char *error;
    };
    const Caso casos[] = {
        {"a,b\n1,2\n3\n", "Line 3: expected 2 fields, found 1."},
        {"a,b\n1,2,3\n", "Line 2: expected 2 fields, found 3."},
        // Line breaks inside quotes count as lines.
        {"a,b\n\"x\ny\",1\n\"p\r\nq\",2,3\n", "Line 4: expected 2 fields, found 3."},
        {"a,b\r\r1,2\r\"open,3\r4,5\r", "Line 4: a quoted field is not closed."},
        {"a,b\n1,\"x\"\"", "Line 2: a quoted field is not closed."},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(errorAlLeer(c.entrada), QString::fromUtf8(c.error)) << c.entrada.toStdString();
}

// Records much longer than a block, fields and line ends cut at every block boundary,
// in each encoding: the fields come back byte for byte.
TEST(LectorCSV, RecordsAcrossBlocksInEveryEncoding) {
    // A fixed seed makes the records the same on every run.
    std::mt19937 rnd(7);
    const QString piezas[] = {QStringLiteral("plain"), QStringLiteral("a,b"), QStringLiteral("say \"hi\""),
                              QStringLiteral("l1\r\nl2"), QStringLiteral("cr\ronly"), QStringLiteral("lf\nonly"),
                              QStringLiteral("é ü ß"), QStringLiteral(""), QString(3000, QLatin1Char('x')),
                              QStringLiteral("€ 𝄞 中")};
    std::vector<QStringList> registros;
    QString texto;
    const char *fines[] = {"\r\n", "\n", "\r"};
    // 2,000 records of four fields, each drawn from the pieces.
    for (int r = 0; r < 2000; ++r) {
        QStringList campos;
        for (int c = 0; c < 4; ++c) {
            QString v = piezas[rnd() % 10];
            // About one field in a thousand is 550,000 é, 1,100,000 bytes in UTF-8 and in UTF-16.
            if (rnd() % 1000 == 0) v = QString(550000, QChar(0x00E9)); // a field longer than a block
            campos << v;
        }
        registros.push_back(campos);
        QStringList escritos;
        // Quoting like a CSV writer: empty, comma, quote, CR or LF; so an empty piece is written
        // "" and comes back as empty text.
        for (const QString &v : campos) {
            const bool comillas = v.isEmpty() || v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('"')) ||
                                  v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n'));
            QString w = v;
            w.replace(QLatin1String("\""), QLatin1String("\"\""));
            escritos << (comillas ? QLatin1Char('"') + w + QLatin1Char('"') : w);
        }
        // Each record ends with a line end chosen at random among CRLF, LF and CR.
        texto += escritos.join(QLatin1Char(',')) + QLatin1String(fines[rnd() % 3]);
    }
    TempDir tmp;
    struct Caso {
        const char *nombre;
        QByteArray bytes;
        CodificacionCSV pedida;
        CodificacionLeida leida;
        bool latin1;
    };
    QStringEncoder le(QStringConverter::Utf16LE), be(QStringConverter::Utf16BE);
    // UTF-8 found without a mark, UTF-16 LE found from its mark, and UTF-16 without a mark, chosen
    // by the caller, read as big-endian.
    const Caso casos[] = {
        {"UTF-8", texto.toUtf8(), CodificacionCSV::Auto, CodificacionLeida::Utf8, false},
        {"UTF-16 LE with its mark", QByteArray("\xFF\xFE", 2) + QByteArray(le(texto)), CodificacionCSV::Auto,
         CodificacionLeida::Utf16LE, false},
        {"UTF-16 BE, chosen", QByteArray(be(texto)), CodificacionCSV::Utf16, CodificacionLeida::Utf16BE, false},
    };
    for (const Caso &c : casos) {
        const QString f = tmp.file(QStringLiteral("big.csv"));
        escribirArchivo(f, c.bytes);
        OpcionesLecturaCSV o;
        o.codificacion = c.pedida;
        LectorCSV l(f, o);
        EXPECT_EQ(l.codificacion(), c.leida) << c.nombre;
        size_t r = 0;
        bool iguales = true;
        while (l.siguiente()) {
            ASSERT_LT(r, registros.size()) << c.nombre;
            for (int k = 0; k < 4; ++k)
                if (QString::fromUtf8(l.campos()[size_t(k)].p, l.campos()[size_t(k)].n) != registros[r].at(k)) {
                    iguales = false;
                    ADD_FAILURE() << c.nombre << ": record " << r << " field " << k;
                }
            // Stops at the first bad record rather than report thousands.
            if (!iguales) break;
            ++r;
        }
        EXPECT_EQ(r, registros.size()) << c.nombre;
        // The bytes read equal the file's size, the mark included.
        EXPECT_EQ(l.bytesLeidos(), c.bytes.size()) << c.nombre;
    }
}

// A character of two UTF-16 units whose halves fall in two blocks stays one character.
TEST(LectorCSV, ASurrogatePairCutByABlockStaysWhole) {
    // After the 2-byte mark, the first block ends after 524,288 units: the pair starts
    // one unit before that.
    QString texto = QStringLiteral("v\n");
    // Fills the one-column file with x until the text holds kBloque / 2 - 2 units.
    while (texto.size() < LectorCSV::kBloque / 2 - 2)
        texto += texto.size() % 80 == 79 ? QLatin1Char('\n') : QLatin1Char('x');
    texto += QStringLiteral("\n");
    texto += QString::fromUtf8("\xF0\x9D\x84\x9E end\n");
    // The pair's first half sits at kBloque / 2 - 1, the last unit of the first block, so its
    // second half opens the next block.
    ASSERT_EQ(texto.indexOf(QChar(0xD834)), LectorCSV::kBloque / 2 - 1);
    QStringEncoder le(QStringConverter::Utf16LE);
    TempDir tmp;
    const QString f = tmp.file(QStringLiteral("s.csv"));
    escribirArchivo(f, QByteArray("\xFF\xFE", 2) + QByteArray(le(texto)));
    LectorCSV l(f, OpcionesLecturaCSV{});
    QString ultimo;
    while (l.siguiente()) ultimo = QString::fromUtf8(l.campos()[0].p, l.campos()[0].n);
    EXPECT_EQ(ultimo, QString::fromUtf8("\xF0\x9D\x84\x9E end"));
}

TEST(LectorCSV, AutoEncodingReadsTheMarkElseUtf8ElseLatin1) {
    TempDir tmp;
    const QString f = tmp.file(QStringLiteral("e.csv"));
    struct Caso {
        QByteArray bytes;
        CodificacionLeida leida;
        QString primerCampo;
    };
    // Latin-1 bytes far past the first block still make the whole file Latin-1.
    const QByteArray relleno = QByteArray("x,y\n").repeated(400000);
    // A UTF-8 mark, UTF-8 without a mark, a lone Latin-1 byte at the start, and one far into the
    // file.
    const Caso casos[] = {
        {"\xEF\xBB\xBF" "caf\xC3\xA9,1\n", CodificacionLeida::Utf8, QStringLiteral("café")},
        {"caf\xC3\xA9,1\n", CodificacionLeida::Utf8, QStringLiteral("café")},
        {"caf\xE9,1\n", CodificacionLeida::Latin1, QStringLiteral("café")},
        {"caf,1\n" + relleno + "\xE9,2\n", CodificacionLeida::Latin1, QStringLiteral("caf")},
    };
    for (const Caso &c : casos) {
        escribirArchivo(f, c.bytes);
        const AnalisisCSV a = AnalizarCSV(f, OpcionesLecturaCSV{});
        EXPECT_TRUE(a.error.isEmpty()) << a.error.toStdString();
        EXPECT_EQ(a.codificacion, c.leida) << c.bytes.left(20).toStdString();
        ASSERT_FALSE(a.primeras.empty());
        // The first stored field is UTF-8 after conversion, so every case reads café or caf.
        EXPECT_EQ(QString::fromUtf8(a.primeras[0][0].bytes), c.primerCampo);
        // Every line is one record, the first included: the late case gives 1 + 400,000 + 1 =
        // 400,002.
        EXPECT_EQ(a.registros, c.bytes.count('\n'));
    }
}

TEST(LectorCSV, SeparatorAndHeaderAreFoundFromTheFirstLines) {
    struct Caso {
        QByteArray muestra;
        char sep;
        bool cabecera;
    };
    const Caso casos[] = {
        {"name,age\nAnn,30\nBob,41\n", ',', true},
        {"name;price\n\"Smith, J\";1,5\nLee;2,25\n", ';', true},
        {"a\tb\tc\n1\t2,5\t3\n", '\t', true},
        {"id|note\n1|x;y\n", '|', true},
        {"1,2\n3,4\n", ',', false},
        {"007,x\n8,y\n", ',', false},
        {"a,a\n1,2\n", ',', false},   // names repeat
        {"a,\n1,2\n", ',', false},    // a name missing
        {"single\nvalues\n", ',', true},
    };
    TempDir tmp;
    for (const Caso &c : casos) {
        // The raw sample is judged with '"' as quote, so a separator inside quotes or in a decimal
        // comma does not count.
        EXPECT_EQ(DetectarSeparador(c.muestra, '"'), c.sep) << c.muestra.toStdString();
        escribirArchivo(tmp.file(QStringLiteral("s.csv")), c.muestra);
        OpcionesLecturaCSV o;
        o.separador = 0;
        // The same file, reread with the separator left to be found, must agree and give the
        // header guess.
        const AnalisisCSV a = AnalizarCSV(tmp.file(QStringLiteral("s.csv")), o);
        EXPECT_EQ(a.opciones.separador, c.sep) << c.muestra.toStdString();
        EXPECT_EQ(a.pareceCabecera, c.cabecera) << c.muestra.toStdString();
    }
}

// SQLite is the judge: each text is stored in INTEGER, REAL and NUMERIC columns and read
// back, and the field's class must say what happened.
TEST(TiposCSV, FieldClassesAgreeWithSQLite) {
    // Leading zeros, signs, exponents, the 64-bit limits and beyond, tiny and huge reals, blanks,
    // hex, separators and a non-ASCII digit.
    QList<QByteArray> textos = {
        "0", "7", "-7", "007", "+49", "-0", "10", "2.5", "1.50", "1.5", "1e3", "1E3", "1.0e+20", "1.0e+15",
        "1.0e+14", "100000000000000.0", "123456789012345.0", "123456789012345.6", "0.0", "-0.0", "0.1",
        "0.0001", "0.00001", "1.0e-05", "1.5e-07", "2.0", "-2.5", ".5", "5.", "1e", "1e+", "abc", "12abc",
        " 12", "12 ", "\t3", "0x10", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
        "-9223372036854775809", "12345678901234567890", "9.22337203685478e+18", "9.2e+18", "9.3e+18",
        "-9.22337203685478e+18", "1.0e+100", "1.0e+308", "1.8e+308", "4.9e-324", "2.2250738585072e-308",
        "1.0e-300", "1.23456789012346e+19", "3.14159265358979", "0.30000000000000004", "1,5", "", "-", ".",
        "1.0e+5", "1.0e+015", "1.0E+20", "1.0e20", "Inf", "nan", "1_000", "٣"};
    std::mt19937_64 rnd(11);
    for (int i = 0; i < 3000; ++i) {
        // A random 53-bit fraction scaled by a power of two from -100 to 99, with a random sign.
        const double v = std::ldexp(double(rnd() >> 11) / double(1ull << 53), int(rnd() % 200) - 100) *
                         ((rnd() & 1) ? 1 : -1);
        char buf[64];
        // SQLite's own formatting at 1 to 17 significant digits, so texts resemble ones SQLite
        // writes.
        sqlite3_snprintf(sizeof buf, buf, "%!.*g", int(1 + rnd() % 17), v);
        textos << QByteArray(buf);
        // Shifting by a random amount gives integers of every size.
        textos << QByteArray::number(qint64(rnd() >> (rnd() % 64)));
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE k(i INTEGER, r REAL, n NUMERIC)", nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr, *sel = nullptr;
    // ?1 puts the same text in all three columns, each converted by its own affinity.
    sqlite3_prepare_v2(db, "INSERT INTO k VALUES(?1,?1,?1)", -1, &ins, nullptr);
    sqlite3_prepare_v2(db, "SELECT i, typeof(i), r, typeof(r), n, typeof(n) FROM k", -1, &sel, nullptr);
    int desacuerdos = 0;
    for (const QByteArray &t : textos) {
        // Cleared so the SELECT sees only the current text.
        sqlite3_exec(db, "DELETE FROM k", nullptr, nullptr, nullptr);
        sqlite3_bind_text(ins, 1, t.constData(), int(t.size()), SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        ASSERT_EQ(sqlite3_step(sel), SQLITE_ROW);
        auto texto = [&](int c) { return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(sel, c))); };
        const QByteArray ti = texto(1), tr = texto(3), tn = texto(5);
        const bool igualI = texto(0) == t, igualR = texto(2) == t, igualN = texto(4) == t;
        sqlite3_reset(sel);
        const ClaseCampo c = ClasificarCampo(t.constData(), t.size());
        const bool numero = tn != "text";
        // numero: the NUMERIC column converted the text; entero: the INTEGER column stored an
        // integer that reads back as the same text; realExacto and numericoExacto likewise for
        // REAL and NUMERIC. For 007, numero holds and entero fails, since it reads back as 7.
        const bool entero = ti == "integer" && igualI;
        const bool realExacto = tr == "real" && igualR;
        const bool numericoExacto = tn != "text" && igualN;
        if (c.numero != numero || c.entero != entero || c.realExacto != realExacto || c.numericoExacto != numericoExacto) {
            // Only the first 19 disagreements are reported.
            if (++desacuerdos < 20)
                ADD_FAILURE() << "'" << t.toStdString() << "': numero " << c.numero << "/" << numero << " entero "
                              << c.entero << "/" << entero << " real " << c.realExacto << "/" << realExacto
                              << " numerico " << c.numericoExacto << "/" << numericoExacto;
        }
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(sel);
    sqlite3_close(db);
    EXPECT_EQ(desacuerdos, 0);
}

TEST(TiposCSV, TheProposedTypeKeepsEveryValueAndSaysWhy) {
    struct Caso {
        QList<QByteArray> campos;
        const char *tipo;
        const char *motivo;
    };
    const Caso casos[] = {
        {{"1", "-20", "", "300"}, "INTEGER", "INTEGER: whole numbers"},
        {{"2.5", "0.1", "2.0", "1.0e+20"}, "REAL", "REAL: decimal numbers"},
        {{"10", "2.5"}, "NUMERIC", "NUMERIC: whole and decimal numbers"},
        {{"1", "007", "2"}, "TEXT", "TEXT: '007' would read back as '7'"},
        {{"1.50"}, "TEXT", "TEXT: '1.50' would read back as '1.5'"},
        {{"+4930123"}, "TEXT", "TEXT: '+4930123' would read back as '4930123'"},
        {{"12345678901234567890"}, "TEXT", "TEXT: '12345678901234567890' would read back as '1.23456789012346e+19'"},
        {{"1e3"}, "TEXT", "TEXT: '1e3' would read back as '1000'"},
        {{"-0"}, "TEXT", "TEXT: '-0' would read back as '0'"},
        {{" 5"}, "TEXT", "TEXT: ' 5' would read back as '5'"},
        {{"2.0", "10"}, "TEXT", "TEXT: '2.0' would read back as '2'"},
        {{"12", "n/a"}, "TEXT", "TEXT: 'n/a' is not a number"},
        {{"", ""}, "TEXT", "TEXT: every field is empty"},
    };
    for (const Caso &c : casos) {
        ResumenColumna r;
        // The summary is built one field at a time.
        for (const QByteArray &f : c.campos) r.agregar(f.constData(), f.size());
        const PropuestaTipo p = ProponerTipo(r);
        // Empty fields do not stop INTEGER; {10, 2.5} mixes whole and decimal, so NUMERIC; {2.0,
        // 10} is TEXT because NUMERIC would store 2.0 as 2.
        EXPECT_EQ(p.tipo, QString::fromUtf8(c.tipo)) << c.motivo;
        EXPECT_EQ(p.motivo, QString::fromUtf8(c.motivo));
    }
    // A type the user picks tells how many values it changes.
    ResumenColumna r;
    for (const char *f : {"007", "1", "08", "x"}) r.agregar(f, qsizetype(strlen(f)));
    // INTEGER turns 007 into 7 and 08 into 8; 1 and x stay as written: 2.
    EXPECT_EQ(ValoresQueCambian(r, QStringLiteral("INTEGER"), false), 2);
    EXPECT_EQ(DescribirTipo(r, QStringLiteral("INTEGER"), false),
              QStringLiteral("INTEGER: 2 values change ('007' is stored as '7')"));
    // REAL also changes 1, to 1.0: 3.
    EXPECT_EQ(ValoresQueCambian(r, QStringLiteral("REAL"), false), 3);
    // TEXT names the first value a numeric type would change.
    EXPECT_EQ(DescribirTipo(r, QStringLiteral("TEXT"), false), QStringLiteral("TEXT: '007' would read back as '7'"));
    EXPECT_EQ(DescribirTipo(r, QStringLiteral("BLOB"), false), QStringLiteral("BLOB: no value changes"));
}
