// One course written as a single Zuvi database file beside its course file
// (".lum.pdb"), for tools that read that format: the course header, one
// record per task-list entry and one per student with the student's
// assessments.  No menu item of either edition runs it.
#pragma once

class LUMTRAKCourse;
class QLXMenuItem;

// The record kinds of the export.
enum : unsigned char { LUMZuviKindHeader = 1, LUMZuviKindTask = 2, LUMZuviKindStudent = 3 };

// Writes the course's file; failures are thrown, and a file already begun
// stays as far as it was written.  The course is only read.
void lumtrakZuviExport(LUMTRAKCourse* pCourse);
// The command: the open course's export ("No course selected" without one).
void menuExportZuvi(QLXMenuItem* pItem);
