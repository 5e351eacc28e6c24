// The buttons of the properties dialog that open the search, parameters and About dialogs.
#include "ZorvSettingsDialog.h"

void ZorvSettingsDialog::on_pbtnEcrParams_clicked()
{
    // filled when the search, parameters and About dialogs land
}

void ZorvSettingsDialog::on_pbtnPortsWithDvcSearch_clicked()
{
    // filled when the search, parameters and About dialogs land
}

void ZorvSettingsDialog::on_pbtnAbout_clicked()
{
    // filled when the search, parameters and About dialogs land
}
