// What a value is: the view the value window opens in, the tooltip of a BLOB cell, and
// the JSON check and layout behind the JSON view.
#include "common/ClaseValor.h"
#include "common/Json.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

// Writes v as four bytes, most significant first, as the PNG header below needs; be32(640) gives
// 00 00 02 80.
QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}
// Little-endian counterpart for two-byte fields, used by the BMP, GIF, TIFF and ICO headers;
// le16(16) gives 10 00.
QByteArray le16(quint16 v) {
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The start of a PNG: signature and IHDR chunk.
QByteArray cabeceraPng(quint32 w, quint32 h) {
    // The result is 29 bytes: the 8-byte signature, then four bytes of length and four of type,
    // with width at offset 16 and height at 20, so the tooltip test's left(12) keeps the signature
    // and length but neither size.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + QByteArray("\x08\x02\0\0\0", 5);
}

QByteArray cabeceraBmp(qint32 w, qint32 h) {
    // The cast keeps a negative height as its 32-bit two's complement, so cabeceraBmp(4, -3)
    // stores FFFFFFFD, and the tooltip test still expects a height of 3.
    return QByteArray("BM") + le32(70) + le32(0) + le32(54) + le32(40) + le32(quint32(w)) + le32(quint32(h)) +
           le16(1) + le16(24);
}

// SOI, an APP0 segment, then a baseline frame header.
QByteArray cabeceraJpeg(quint16 w, quint16 h) {
    // Height is written before width, each as two bytes high byte first; cabeceraJpeg(1024, 768)
    // appends 03 00 then 04 00 after the frame header's first five bytes.
    QByteArray b("\xFF\xD8\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
    b += QByteArray("\xFF\xC0\x00\x11\x08", 5);
    b += char(h >> 8);
    b += char(h & 0xFF);
    b += char(w >> 8);
    b += char(w & 0xFF);
    b += QByteArray("\x03\x01\x22\x00", 4);
    return b;
}

// anidado(3) gives "[[[]]]": 2 × niveles bytes of valid JSON nested niveles deep, built without
// recursion so a million levels is only a large buffer.
QByteArray anidado(int niveles) { return QByteArray(niveles, '[') + QByteArray(niveles, ']'); }

} // namespace

// A Blob opens as Imagen only when Qt decoded it, and as Hex otherwise, even when it holds JSON or
// is empty. Text opens as Json only for a complete object or array that passes the check. Every
// other case opens as Texto, even when Qt could decode the bytes as an image.
TEST(ClaseValor, TheFirstViewFollowsTheStorageClassAndTheBytes) {
    struct Caso {
        const char *que;
        CellType tipo;
        QByteArray bytes;
        bool completo;
        bool imagenLegible; // what Qt said when asked to decode it
        VistaValor vista;
    };
    // The same PNG bytes serve both Blob cases, so imagenLegible alone decides between Imagen and
    // Hex.
    const QByteArray png = cabeceraPng(640, 480);
    const QByteArray bmp = cabeceraBmp(2, 2);
    // The 10,000-level case fails the depth limit and so falls back to Texto. The case with
    // completo false holds valid JSON but is judged as only its start.
    const Caso casos[] = {
        {"NULL", CellType::Null, QByteArray(), true, false, VistaValor::Texto},
        {"integer", CellType::Integer, "42", true, false, VistaValor::Texto},
        {"real", CellType::Real, "0.5", true, false, VistaValor::Texto},
        {"plain text", CellType::Text, "hello", true, false, VistaValor::Texto},
        {"text with a bitmap's header", CellType::Text, bmp, true, true, VistaValor::Texto},
        {"text starting BM", CellType::Text, "BMD report", true, true, VistaValor::Texto},
        {"text starting GIF8", CellType::Text, "GIF89a is a format", true, true, VistaValor::Texto},
        {"text that is a PNG", CellType::Text, png, true, true, VistaValor::Texto},
        {"JSON object", CellType::Text, "{\"a\": 1}", true, false, VistaValor::Json},
        {"JSON array after blanks", CellType::Text, " \n [1, 2]", true, false, VistaValor::Json},
        {"JSON scalar", CellType::Text, "12", true, false, VistaValor::Texto},
        {"JSON string", CellType::Text, "\"a\"", true, false, VistaValor::Texto},
        {"broken JSON", CellType::Text, "{\"a\": ", true, false, VistaValor::Texto},
        {"JSON 10,000 levels deep", CellType::Text, anidado(10000), true, false, VistaValor::Texto},
        {"start of a JSON text", CellType::Text, "{\"a\": 1}", false, false, VistaValor::Texto},
        {"invalid UTF-8 text", CellType::Text, "a\xF1o", true, false, VistaValor::Texto},
        {"PNG Qt decodes", CellType::Blob, png, true, true, VistaValor::Imagen},
        {"PNG Qt cannot decode", CellType::Blob, png, true, false, VistaValor::Hex},
        {"BLOB starting BM", CellType::Blob, "BMD report", true, true, VistaValor::Hex},
        {"zero-byte BLOB", CellType::Blob, QByteArray(), true, false, VistaValor::Hex},
        {"JSON in a BLOB", CellType::Blob, "{\"a\": 1}", true, false, VistaValor::Hex},
        {"other BLOB", CellType::Blob, QByteArray("\x00\x01\x02", 3), true, false, VistaValor::Hex},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(vistaInicial(c.tipo, c.bytes, c.completo, c.imagenLegible), c.vista) << c.que;
}

// Sizes come from the total, not from the bytes shown. Below 1024 the size is in bytes; KB is
// rounded to a whole number, so 2000 gives 2 and 192029 gives 188; MB keeps one decimal, so
// 50000000 gives 47.7.
TEST(ClaseValor, ATooltipSaysWhatTheValueIsFromItsFirstBytes) {
    struct Caso {
        CellType tipo;
        QByteArray inicio;
        qint64 total;
        QString texto;
    };
    // The comment line between the magic and the size must be skipped, because 320 × 200 is
    // expected.
    const QByteArray ppm("P6\n# made by hand\n320 200\n255\n");
    // A little-endian directory with two entries, 77 as a two-byte value and 55 as a four-byte
    // one, read as width and height; both value widths must be handled.
    const QByteArray tiff = QByteArray("II*\0", 4) + le32(8) + le16(2) + le16(256) + le16(3) + le32(1) + le16(77) +
                            le16(0) + le16(257) + le16(4) + le32(1) + le32(55) + le32(0);
    const QByteArray webp = QByteArray("RIFF") + le32(100) + "WEBPVP8X" + le32(10) + le32(0) +
                            QByteArray("\x3F\x01\x00\xC7\x00\x00", 6); // 320 × 200
    const QByteArray ico = QByteArray("\0\0\1\0\1\0\x20\x20", 8);
    const Caso casos[] = {
        {CellType::Blob, cabeceraPng(640, 480), 43008, QStringLiteral("PNG image, 640 \u00D7 480, 42 KB")},
        {CellType::Blob, QByteArray("GIF89a") + le16(16) + le16(9), 300, QStringLiteral("GIF image, 16 \u00D7 9, 300 bytes")},
        {CellType::Blob, cabeceraJpeg(1024, 768), 2000, QStringLiteral("JPEG image, 1024 \u00D7 768, 2 KB")},
        {CellType::Blob, cabeceraBmp(4, -3), 70, QStringLiteral("BMP image, 4 \u00D7 3, 70 bytes")},
        {CellType::Blob, webp, 108, QStringLiteral("WebP image, 320 \u00D7 200, 108 bytes")},
        {CellType::Blob, ico, 1000, QStringLiteral("ICO image, 32 \u00D7 32, 1000 bytes")},
        {CellType::Blob, tiff, 5000, QStringLiteral("TIFF image, 77 \u00D7 55, 5 KB")},
        {CellType::Blob, ppm, 192029, QStringLiteral("PPM image, 320 \u00D7 200, 188 KB")},
        // The header is cut before the size: the format alone.
        {CellType::Blob, cabeceraPng(640, 480).left(12), 43008, QStringLiteral("PNG image, 42 KB")},
        {CellType::Blob, "abc", 3, QStringLiteral("BLOB, 3 bytes")},
        {CellType::Blob, "a", 1, QStringLiteral("BLOB, 1 byte")},
        {CellType::Blob, QByteArray(), 0, QStringLiteral("BLOB, 0 bytes")},
        {CellType::Blob, "BMD report of the quarter, not a bitmap", 40, QStringLiteral("BLOB, 40 bytes")},
        // A large value the grid holds only the start of: its whole size.
        {CellType::Blob, QByteArray(65536, 'x'), 50000000, QStringLiteral("BLOB, 47.7 MB")},
        {CellType::Null, QByteArray(), 0, QStringLiteral("NULL")},
        {CellType::Text, cabeceraPng(1, 1), 33, QStringLiteral("Text, 33 bytes")},
        {CellType::Integer, "7", 1, QStringLiteral("Integer")},
    };
    // Each failure is labelled by its expected text, since the cases carry no name.
    for (const Caso &c : casos)
        EXPECT_EQ(descripcionValor(c.tipo, c.inicio, c.total), c.texto) << c.texto.toStdString();
}

// A Blob needs more than a format's first bytes: "BM" alone, the first four PNG bytes and a "P7"
// start are all refused. Text is refused even with a full PNG header.
TEST(ClaseValor, OnlyABlobWithAnImageSignatureMayBeShownAsAnImage) {
    EXPECT_TRUE(podriaSerImagen(CellType::Blob, cabeceraPng(1, 1)));
    EXPECT_TRUE(podriaSerImagen(CellType::Blob, QByteArray("GIF87a")));
    EXPECT_FALSE(podriaSerImagen(CellType::Text, cabeceraPng(1, 1)));
    EXPECT_FALSE(podriaSerImagen(CellType::Blob, QByteArray("BM")));
    EXPECT_FALSE(podriaSerImagen(CellType::Blob, QByteArray("\x89PNG", 4)));
    EXPECT_FALSE(podriaSerImagen(CellType::Blob, QByteArray("P7 not netpbm")));
}

TEST(Json, TheCheckFindsTheFirstFaultAndSaysWhereItIs) {
    struct Caso {
        QByteArray texto;
        bool valido;
        int linea, columna;
        QString motivo;
    };
    const Caso casos[] = {
        {"{\"a\": [1, 2.5e-3, -0, true, false, null, \"\\u00f1\\n\"]}", true, 0, 0, QString()},
        {"\"ñ\"", true, 0, 0, QString()},
        {"  {}  ", true, 0, 0, QString()},
        {"", false, 1, 1, QStringLiteral("the text ends where a value was expected")},
        {"{\"a\": 1,\n  \"b\" 2}", false, 2, 7, QStringLiteral("':' expected")},
        {"{\"ñame\": 1 \"b\": 2}", false, 1, 12, QStringLiteral("',' or '}' expected")},
        {"[1, 2", false, 1, 6, QStringLiteral("the text ends where ',' or ']' was expected")},
        {"[01]", false, 1, 3, QStringLiteral("',' or ']' expected")},
        {"[1.]", false, 1, 4, QStringLiteral("invalid number")},
        {"{a: 1}", false, 1, 2, QStringLiteral("a name in double quotes expected")},
        {"[tru]", false, 1, 2, QStringLiteral("invalid word (true, false or null expected)")},
        {"[\"a\tb\"]", false, 1, 4, QStringLiteral("control character in a string (write it as an escape)")},
        {"[\"\\x\"]", false, 1, 3, QStringLiteral("invalid escape in a string")},
        {"[\"\\u12g4\"]", false, 1, 3, QStringLiteral("\\u must be followed by four hexadecimal digits")},
        {"[\"a\xF1o\"]", false, 1, 4, QStringLiteral("invalid UTF-8")},
        {"[\"abc", false, 1, 6, QStringLiteral("the text ends inside a string")},
        {"{} {}", false, 1, 4, QStringLiteral("text after the end of the value")},
        {"[1,]", false, 1, 4, QStringLiteral("a value expected")},
    };
    for (const Caso &c : casos) {
        const AnalisisJson a = analizarJson(c.texto);
        EXPECT_EQ(a.valido, c.valido) << c.texto.constData();
        // Valid results are not compared for position or reason, since the cases give zeros there.
        if (c.valido)
            continue;
        EXPECT_EQ(a.linea, c.linea) << c.texto.constData();
        EXPECT_EQ(a.columna, c.columna) << c.texto.constData();
        EXPECT_EQ(a.motivo, c.motivo) << c.texto.constData();
    }
    // mensaje() puts line, column and motivo into one sentence.
    EXPECT_EQ(analizarJson("{\"a\": 1,\n  \"b\" 2}").mensaje(),
              QStringLiteral("Invalid JSON at line 2, column 7: ':' expected"));
}

// A text exactly kProfundidadMaximaJson deep passes, and one level more is refused.
TEST(Json, DeepNestingIsCheckedWithoutRecursionAndRefusedPastTheLimit) {
    EXPECT_TRUE(analizarJson(anidado(kProfundidadMaximaJson)).valido);
    for (int niveles : {kProfundidadMaximaJson + 1, 10000, 1000000}) {
        const AnalisisJson a = analizarJson(anidado(niveles));
        EXPECT_FALSE(a.valido) << niveles;
        EXPECT_EQ(a.motivo, QStringLiteral("nested more than 1000 levels deep")) << niveles;
        // The reported byte is the zero-based index of the first '[' that would open a level past
        // the limit, the same for every depth beyond it.
        EXPECT_EQ(a.byte, kProfundidadMaximaJson) << niveles;
    }
    // A deep text that is broken anyway is still refused, never laid out.
    EXPECT_EQ(sangrarJson(QByteArray(10000, '[')), QByteArray(10000, '['));
}

TEST(Json, TheLayoutMovesOnlyWhiteSpace) {
    // Member order, duplicate names, number spelling and escapes stay as written.
    const QByteArray texto("{\"z\":1.50,\"a\":[1,{\"z\":\"x\\\"y\"},[],{}],\"a\":1E+2,\"n\":null}");
    // Each level indents two more spaces, a name is followed by ": ", and an empty array or object
    // stays on one line.
    EXPECT_EQ(sangrarJson(texto), QByteArray("{\n"
                                             "  \"z\": 1.50,\n"
                                             "  \"a\": [\n"
                                             "    1,\n"
                                             "    {\n"
                                             "      \"z\": \"x\\\"y\"\n"
                                             "    },\n"
                                             "    [],\n"
                                             "    {}\n"
                                             "  ],\n"
                                             "  \"a\": 1E+2,\n"
                                             "  \"n\": null\n"
                                             "}"));
    // Laid out twice, the same; and the layout is still the same JSON.
    const QByteArray una = sangrarJson(texto);
    // Laying out an already laid-out text must change nothing.
    EXPECT_EQ(sangrarJson(una), una);
    EXPECT_TRUE(analizarJson(una).valido);
    // Text that is not valid comes back as it was.
    EXPECT_EQ(sangrarJson("{\"a\":"), QByteArray("{\"a\":"));
}
