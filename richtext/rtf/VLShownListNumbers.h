#pragma once
// The numbers an office suite's RTF shows against those its list table
// gives. Its RTF of an OpenDocument file writes every list of one list
// style under one override, with no restart, and puts the number each item
// shows in the item's \listtext: read as it is, a list that starts again,
// or an item the file starts at 7, would count on from the list before.
#include <string>

// rtf with an override that restarts the level, at each list item whose
// \listtext shows a number other than the one the list table and the
// overrides give it (counted as the program's RTF reader counts). Items
// whose number cannot be read from their \listtext (bullets, no \listtext)
// count as the reader counts them. False (rtf as it was) where nothing
// needed a restart or the RTF has no list table the items name.
bool VLRestartListsAsShown(std::string& rtf);

// The office suite's Word document of an OpenDocument file gives an item
// numbered from a value of its own a numbering (w:num) of its own, that of
// its list with the start overridden, and the items after it their list's
// numbering again: a reader that counts each numbering apart (pandoc's)
// would number them from 1. documentXml (word/document.xml) with those
// items under the overriding numbering, as the office suite counts them,
// until an item of a level above the one it starts again; numberingXml is
// the document's word/numbering.xml. False (documentXml as it was) where no
// item changed.
bool VLNumberOnAfterStartOverrides(std::string& documentXml, const std::string& numberingXml);
