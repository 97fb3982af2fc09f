#pragma once
// The training pages: who still needs training for the processes they own,
// by person and by process, and every owner's competence.
#include <QString>

namespace vrn_pages {

// documents/tna.html (owners not yet trained) or, with `competence`,
// documents/compet.html (every owner with a training need), by person.
void HTML_TNA(bool competence);
// documents/treq.html: the owners not yet trained, by process.
void HTML_TrainingRequirements();
// The legend of the training levels, for a page in the documents folder.
QString HTML_TrainingDefinitions();

} // namespace vrn_pages
