#pragma once

namespace examora {

// The application object: shows the main window modally and ends the program when it closes.
// Works on the QApplication that main() made.
class CExamoraApp {
  public:
    // Returns the exit status of the program.
    int InitInstance();
};

} // namespace examora
