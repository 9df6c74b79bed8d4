#pragma once

// One complete update report from the live settings: checks the player's folder and databases,
// drops table files that vanished (beatoraja), reads the play statistics and the updates of the
// period, writes "<resolvedOutputName>.html" in the working folder and, when asked, opens it.
// A failure that stops the run is raised as UserError (a failing existence test as
// std::filesystem::filesystem_error) before the page is written; problems that do not stop it
// become warnings.
void runReport();
