#pragma once

#include <vector>

namespace lumora::cell {

class Book;

// What remapImageUsers did: users given another image, users taken off.
struct ImageRemap
{
    int renumbered = 0;
    int dropped = 0;
};

// The users of a book's images: cell pictures, floating pictures and sheet backgrounds that
// name an image (index >= 0). Whatever counts or renumbers images asks these two, so that a
// new kind of user is known in one place.
//
// For each image of the table, whether anything uses it. Users naming an image the table does
// not have are counted in `*missing`.
std::vector<bool> imagesInUse(const Book &book, int *missing = nullptr);

// Gives each user of image i the image `to[i]`. A user whose image maps to -1 or lies outside
// `to` is taken off: a cell loses its picture (style and alignments reset), a floating picture
// is deleted, a background cleared. Floating pictures keep their name, anchor, place, size,
// flags and drawing order. The image table itself is not touched.
ImageRemap remapImageUsers(Book &book, const std::vector<int> &to);

} // namespace lumora::cell
