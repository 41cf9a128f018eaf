// "Save Selected Frames" and "Save All Frames": empty until the frame export lands.
#include "app/Unit1.h"

void TForm1::Button2Click() {}
void TForm1::Button3Click() {}
