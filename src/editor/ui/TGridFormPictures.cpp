// TGridForm: commands on pictures. Placeholder bodies until they land.
#include "editor/ui/TGridForm.h"

namespace lumora {

void TGridForm::deletePictures() {}
void TGridForm::clearAllPictures() {}
void TGridForm::removeRedundantImages() {}
void TGridForm::setCellPicture() {}

} // namespace lumora
