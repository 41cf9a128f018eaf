// "Split Selected" and "Cancel Split": empty until the batch split lands.
#include "app/Unit1.h"

void TForm1::Button5Click() {}
void TForm1::SplitGif(const QString&, const QString&) {}
void TForm1::Button8Click() {}
