#pragma once

// Bounds of a document. The model refuses anything beyond them and the reader rejects a buffer
// that asks for more, so a hostile file can neither exhaust memory nor overflow an index.
namespace lumora::cell::limits {

constexpr int kMaxSheets = 1024;
constexpr int kMaxCols = 4096;       // label column included
constexpr int kMaxRows = 65536;      // label row included
constexpr int kMaxFonts = 4096;
constexpr int kMaxColors = 65536;
constexpr int kMaxStyles = 1 << 20;
constexpr int kMaxImages = 65536;
constexpr qsizetype kMaxImageBytes = 64 * 1024 * 1024;
constexpr qsizetype kMaxTextChars = 1 << 20;  // one text (value, note, formula ...)
constexpr int kMaxListItems = 4096;           // drop-down items
constexpr int kMaxMerges = 1 << 20;
constexpr int kMaxFloatImages = 65536;
// What one buffer may make the reader allocate, counted in slots: every cell up to the last used
// column of a row, every row up to the last used one, and every column and row of every sheet.
// A few bytes of input can ask for a far cell or a tall sheet, so the input's size bounds
// nothing; this does (about 200 MB at worst, a book of a million cells needs a quarter of it).
constexpr qint64 kMaxAllocatedCells = 4 * 1024 * 1024;
constexpr int kMaxNesting = 64;               // CBOR containers inside each other
constexpr int kMaxFormulaDepth = 200;         // parser recursion
constexpr int kMaxFormulaLength = 64 * 1024;

} // namespace lumora::cell::limits
