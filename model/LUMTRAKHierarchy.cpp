/*
 * Derives structure from flat, ordered lists: an entry's place under a category or heading follows
 * from what precedes it. The AssignParents methods set parent links and their Null counterparts
 * clear them again, while BuildTaskTree also sets sibling and child links. Numbering and source
 * ids come from counters carried along the task list, so the order of vTasks decides the results.
 * ZuviPrepare relies on numbers already assigned and sets up the parent links for its own
 * duration.
 */
#include "model/LUMTRAKHierarchy.h"

#include "framework/core/QLXRoman.h"
#include "framework/core/QLXStr.h"
#include "framework/files/QLXFileProgress.h"
#include "model/LUMTRAKStudent.h"

namespace {

// Parents of tasks, assignment, gap and grid elements; bEmptyHeadingEnds makes
// a heading without children end the items' heading (the curriculum rule).
template <class T>
void AssignParents(const std::vector<T*>& v, bool bEmptyHeadingEnds)
{
    // Both stay null until a fitting entry appears, so headings or items at the start of the list
    // get no parent.
    T* pCategory = nullptr;
    T* pHeading = nullptr;
    for (T* p : v) {
        if (p->IsCategory()) {
            p->pParent = nullptr;
            // A category without children also ends the previous one, so a heading after it has no
            // parent rather than a wrong one.
            pCategory = p->NoChildren() ? nullptr : p;
            pHeading = nullptr;
        } else if (p->IsHeading()) {
            p->pParent = pCategory;
            // For heading A, childless heading B and then an item, the item belongs to A, or to
            // nothing when bEmptyHeadingEnds is set.
            if (!p->NoChildren())
                pHeading = p;
            else if (bEmptyHeadingEnds)
                pHeading = nullptr;
        } else {
            p->pParent = pHeading;
        }
    }
}

template <class T>
void ParentsNull(const std::vector<T*>& v)
{
    for (T* p : v)
        p->pParent = nullptr;
}

} // namespace

// The vectors of this class hold plain pointers, so destroying them does not delete the elements.
LUMTRAKCourseContent::~LUMTRAKCourseContent() = default;

void LUMTRAKCourseContent::AsgnElemAdd(LUMTRAKAsgnElem* pElem, uint32_t& uNextRecordId)
{
    // An element that has an id keeps it. With the counter at 57, a new element gets 57 and the
    // counter moves to 58; one with id 12 leaves the counter at 57.
    uint32_t uRecordId = pElem->d.uRecordId ? pElem->d.uRecordId : uNextRecordId;
    for (size_t i = 0; i < vStudents.size(); i++) {
        try {
            vStudents[i]->AddGrade(uRecordId);
        } catch (...) {
            // A refused element leaves no student half-graded and no id used.
            for (size_t j = 0; j < i; j++)
                vStudents[j]->DeleteGrade(uRecordId);
            throw;
        }
    }
    // The counter moves only after all students have accepted the grade, so a refused id can be
    // used again.
    if (pElem->d.uRecordId == 0)
        uNextRecordId++;
    pElem->d.uRecordId = uRecordId;
    pElem->uId = uRecordId;
    vAsgnElems.push_back(pElem);
}

void LUMTRAKCourseContent::AssignParentsTask() { AssignParents(vTasks, false); }
void LUMTRAKCourseContent::AssignParentsCurrElem() { AssignParents(vCurrElems, true); }
void LUMTRAKCourseContent::AssignParentsAsgn() { AssignParents(vAsgnElems, false); }
void LUMTRAKCourseContent::AssignParentsRuleElem() { ParentsNull(vRuleElems); }
void LUMTRAKCourseContent::AssignParentsGapElem() { AssignParents(vGapElems, false); }
void LUMTRAKCourseContent::AssignParentsGridElem() { AssignParents(vGridElems, false); }
void LUMTRAKCourseContent::AssignParentsGapElemNull() { ParentsNull(vGapElems); }
void LUMTRAKCourseContent::AssignParentsGridElemNull() { ParentsNull(vGridElems); }
void LUMTRAKCourseContent::AssignParentsArticNull() { ParentsNull(vArtics); }

void LUMTRAKCourseContent::AssignParentsArtic()
{
    // Three levels are open at once: the upper category, the other category below it, and the
    // heading that takes items.
    LUMTRAKArtic* pCH = nullptr;
    LUMTRAKArtic* pCT = nullptr;
    LUMTRAKArtic* pPE = nullptr;
    for (LUMTRAKArtic* p : vArtics) {
        if (p->IsCategory() && p->IsUpper()) {
            p->pParent = nullptr;
            pCH = p;
            // A new upper category closes both lower levels, or later entries would hang under the
            // previous branch.
            pCT = pPE = nullptr;
        } else if (p->IsCategory()) {
            p->pParent = pCH;
            pCT = p;
            pPE = nullptr;
        } else if (p->IsHeading() && p->IsUpper()) {
            // Falls back to the upper category when no lower one is open.
            p->pParent = pCT ? pCT : pCH;
            // An upper heading takes no items itself: those after it have no parent until a
            // heading that is not upper follows.
            pPE = nullptr;
        } else if (p->IsHeading()) {
            p->pParent = pCT ? pCT : pCH;
            pPE = p;
        } else {
            p->pParent = pPE;
        }
    }
}

void LUMTRAKCourseContent::AssignParentsTaskNull() { ParentsNull(vTasks); }
void LUMTRAKCourseContent::AssignParentsCurrElemNull() { ParentsNull(vCurrElems); }
void LUMTRAKCourseContent::AssignParentsAsgnNull() { ParentsNull(vAsgnElems); }
void LUMTRAKCourseContent::AssignParentsRuleElemNull() { ParentsNull(vRuleElems); }

void LUMTRAKCourseContent::AssignParentsAll()
{
    AssignParentsArtic();
    AssignParentsAsgn();
    AssignParentsCurrElem();
    AssignParentsGapElem();
    AssignParentsGridElem();
    AssignParentsRuleElem();
    AssignParentsTask();
}

void LUMTRAKCourseContent::AssignParentsTaskCurr()
{
    AssignParentsTask();
    AssignParentsCurrElem();
}

void LUMTRAKCourseContent::AssignParentsAllNull()
{
    AssignParentsArticNull();
    AssignParentsAsgnNull();
    AssignParentsCurrElemNull();
    AssignParentsGapElemNull();
    AssignParentsGridElemNull();
    AssignParentsRuleElemNull();
    AssignParentsTaskNull();
}

void LUMTRAKCourseContent::CheckHierarchy() const
{
    int iBad = 0;
    const LUMTRAKTask* pPrevious = nullptr;
    for (const LUMTRAKTask* p : vTasks) {
        // Each task is judged only against the one before it. After a heading with children or an
        // ordinary item anything may follow, and an empty list passes.
        bool bOk = true;
        if (!pPrevious)
            bOk = p->IsCategory();
        else if (pPrevious->IsCategory() && pPrevious->NoChildren())
            bOk = p->IsCategory();
        else if (pPrevious->IsCategory())
            bOk = p->IsHeading();
        else if (pPrevious->IsHeading() && pPrevious->NoChildren())
            bOk = p->IsHeading();
        // Violations are counted, not thrown at once, so the message gives the total. A category
        // with children followed directly by an item counts as one.
        if (!bOk)
            iBad++;
        pPrevious = p;
    }
    if (iBad)
        throw new QLXFatalError(TEXT("LUMTRAKCourse::CheckHierarchy()"), TEXT("Bad Task Hierarchy: %d"), iBad);
}

void LUMTRAKCourseContent::AssignTaskNumbers()
{
    if (TaskNumbering() == 1)
        AssignTaskNumbersPadded();
    else if (TaskNumbering() == 2)
        AssignTaskNumbersDotted();
    else
        AssignTaskNumbersSequential();
}

void LUMTRAKCourseContent::AssignTaskNumbersOutlined(const wchar_t* pFirst, const wchar_t* pSecond,
                                                     const wchar_t* pThird)
{
    // Each counter holds the next number to give out, so the current category is c - 1 and the
    // current heading h - 1.
    uint32_t c = 1, h = 1, i = 1;
    for (LUMTRAKTask* p : vTasks) {
        // Childless categories and headings use up no number and keep whatever number and text
        // they had.
        if ((p->IsCategory() || p->IsHeading()) && p->NoChildren())
            continue;
        if (p->IsCategory()) {
            p->tNumberText = QLXStringFormatW(16, pFirst, static_cast<int>(c));
            p->NumberSet(c++);
            h = 1;
            i = 1;
        } else if (p->IsHeading()) {
            p->tNumberText = QLXStringFormatW(32, pSecond, static_cast<int>(c - 1), static_cast<int>(h));
            p->NumberSet(h++);
            i = 1;
        } else {
            // With the padded formats, the second item under the first heading of the first
            // category becomes 01.01.02.
            p->tNumberText = QLXStringFormatW(48, pThird, static_cast<int>(c - 1), static_cast<int>(h - 1),
                                              static_cast<int>(i));
            p->NumberSet(i++);
        }
    }
}

void LUMTRAKCourseContent::AssignTaskNumbersSequential()
{
    // The count runs through the whole list without restarting at a category. tNumberText is not
    // touched here.
    uint32_t n = 1;
    for (LUMTRAKTask* p : vTasks)
        if (!p->IsHeading())
            p->NumberSet(n++);
}

void LUMTRAKCourseContent::AssignTaskNumbersOutline()
{
    // a, b, c and dd count categories, childless headings, headings with children, and items; each
    // also holds the next value.
    uint32_t a = 1, b = 1, c = 1, dd = 1;
    for (LUMTRAKTask* p : vTasks) {
        // A childless heading supplies the letter level for what follows. b has already moved past
        // it, and the letters count from 0, hence b - 2. Before the first one, a lone dot stands
        // in the letter's place.
        std::wstring tMiddle = b <= 1 ? std::wstring(L".") : QLXStringToW(QLXNumeralsLetters(b - 2)) + L".";
        if (p->IsCategory() && p->NoChildren()) {
            // A childless category gets no number and does not advance a or restart the lower
            // counters.
            p->tNumberText.clear();
            p->NumberSet(0);
        } else if (p->IsCategory()) {
            p->tNumberText = QLXStringToW(QLXRomanNumerals(a));
            p->NumberSet(a++);
            b = c = dd = 1;
        } else if (p->IsHeading() && p->NoChildren()) {
            p->tNumberText = QLXStringToW(QLXRomanNumerals(a - 1)) + L"." + QLXStringToW(QLXNumeralsLetters(b - 1));
            p->NumberSet(b++);
            // Headings below a new letter start again at 1.
            c = dd = 1;
        } else if (p->IsHeading()) {
            p->tNumberText = QLXStringToW(QLXRomanNumerals(a - 1)) + L"." + tMiddle + QLXStringToW(QLXNumeralsDecimal(c));
            p->NumberSet(c++);
            dd = 1;
        } else {
            p->tNumberText = QLXStringToW(QLXRomanNumerals(a - 1)) + L"." + tMiddle + QLXStringToW(QLXNumeralsDecimal(c - 1)) +
                             L"." + QLXStringToW(QLXNumeralsLettersLower(dd - 1));
            p->NumberSet(dd++);
        }
    }
}

void LUMTRAKCourseContent::AssignSourceIds(const std::wstring& tPrefix)
{
    // The longest suffix, ".0001.0001", has 10 characters. A prefix of 21 gives 31, which with the
    // terminator just fills the 32-character buffer.
    if (tPrefix.size() + 10 >= 32)
        throw new QLXFatalError(TEXT("LUMTRAKCourse::AssignSourceIds()"), TEXT("Prefix is too long: %s"),
                                QLXStringFromW(tPrefix).c_str());
    // Computed in full first: a counter that would not fit changes nothing.
    std::vector<std::wstring> v;
    v.reserve(vTasks.size());
    uint32_t h = 0, i = 0;
    for (const LUMTRAKTask* p : vTasks) {
        if (p->IsHeading()) {
            h++;
            // Item numbers restart under each heading; items before the first heading get 0000 as
            // their heading part.
            i = 0;
        } else {
            i++;
        }
        // %04u is only a minimum width: 10000 would take five digits and break the length worked
        // out above.
        if (h > 9999 || i > 9999)
            throw new QLXFatalError(TEXT("LUMTRAKCourse::AssignSourceIds()"), TEXT("Too many tasks for source ids: %u, %u"),
                                    h, i);
        wchar_t a[32];
        if (p->IsHeading())
            QLXFormatW(a, 32, L"%s.%04u", tPrefix.c_str(), h);
        else
            QLXFormatW(a, 32, L"%s.%04u.%04u", tPrefix.c_str(), h, i);
        v.push_back(a);
    }
    for (size_t k = 0; k < vTasks.size(); k++)
        vTasks[k]->d.tSourceId.Set(v[k]);
}

void LUMTRAKCourseContent::BuildTaskTree(const QLXString& tTitle, bool bRecordOrder)
{
    // The progress callbacks are optional, so each is tested before its call.
    QLXFileProgressHook hook = QLXFileProgressHookGet();
    if (hook.pShow)
        hook.pShow(tTitle.c_str(), false);
    LUMTRAKTask* pLastEmptyCategory = nullptr;
    LUMTRAKTask* pLastCategory = nullptr;
    LUMTRAKTask* pLastEmptyHeading = nullptr;
    LUMTRAKTask* pLastHeading = nullptr;
    LUMTRAKTask* pLastItem = nullptr;
    // Links a task behind the last one of its kind and makes it the new last. Entries with and
    // without children are chained separately.
    auto chain = [](LUMTRAKTask*& pLast, LUMTRAKTask* p) {
        if (pLast)
            pLast->pNext = p;
        pLast = p;
    };
    for (size_t i = 0; i < vTasks.size(); i++) {
        LUMTRAKTask* p = vTasks[i];
        // Links from an earlier build are cleared as each task is reached; its successor fills
        // pNext in later.
        p->pNext = nullptr;
        p->pChild = nullptr;
        if (bRecordOrder)
            p->uOrder = static_cast<uint32_t>(i);
        if (hook.pStep)
            hook.pStep(static_cast<int>(i), static_cast<int>(vTasks.size()), QLXStringFromW(p->Description()).c_str());
        if (p->IsCategory()) {
            chain(p->NoChildren() ? pLastEmptyCategory : pLastCategory, p);
            // Resetting these keeps sibling chains from running on into the next category.
            pLastEmptyHeading = pLastHeading = pLastItem = nullptr;
            p->pParent = nullptr;
        } else if (p->IsHeading()) {
            chain(p->NoChildren() ? pLastEmptyHeading : pLastHeading, p);
            pLastItem = nullptr;
            // Only categories with children count here: a childless one leaves pLastCategory
            // unchanged, unlike in AssignParents.
            p->pParent = pLastCategory;
        } else {
            chain(pLastItem, p);
            p->pParent = pLastHeading;
        }
        // Only the first child is recorded; the parent's pChild was cleared when the parent was
        // reached earlier in the list.
        if (p->pParent && !p->pParent->pChild)
            p->pParent->pChild = p;
    }
    if (hook.pClose)
        hook.pClose();
}

void LUMTRAKCourseContent::ZuviPrepare()
{
    // The parent links exist only while this method works, and are cleared on the error path below
    // as well.
    AssignParentsTask();
    // All numbers are checked before the first field is written, so a number above 9999 leaves the
    // Zuvi data unchanged.
    for (LUMTRAKTask* p : vTasks) {
        if (!p->IsHeading() && p->Number() > 9999) {
            AssignParentsTaskNull();
            throw new QLXFatalError(TEXT("LUMTRAKCourse::ZuviPrepare()"), TEXT("Task number too large: %u"),
                                    p->Number());
        }
    }
    for (LUMTRAKTask* p : vTasks) {
        p->d.Zuvi.uVersion = 1;
        p->d.Zuvi.bAssessable = p->IsAssessable(*this) ? 1 : 0;
        std::wstring t = p->NumberString(TaskNumbering()).substr(0, 9);
        // Only mode 0 gets a closing dot: 12 becomes "12.". A text already nine characters long
        // loses the dot again in the cut below.
        if (TaskNumbering() == 0 && !t.empty())
            t += L".";
        // Ten zero-filled characters, at most nine of them the number.
        p->d.Zuvi.tNumber.Set(t.substr(0, 9));
    }
    AssignParentsTaskNull();
}

bool LUMTRAKCourseContent::AssessModifiedClear()
{
    bool bAny = false;
    for (LUMTRAKStudent* s : vStudents)
        for (auto& r : s->mapAssess)
            bAny |= r.ModifiedClear();
    return bAny;
}

void LUMTRAKCourseContent::CheckIntegrityCurrElems() const
{
    for (const LUMTRAKCurrElem* p : vCurrElems)
        p->CheckIntegrity(*this);
}
