// Records through the compressed stream, the way a course file holds them.
#include "tests/model/LUMTRAKRecordTestSupport.h"

#include "framework/core/QLXStr.h"
#include "framework/files/QLXWinFile3.h"
#include "framework/files/QLXWinMemSerial.h"
#include "model/LUMTRAKFileStream.h"
#include "model/LUMTRAKHeader.h"
#include "model/LUMTRAKStudSet.h"
#include "tests/support/QLXTestSupport.h"
#include "model/LUMTRAKSeg.h"
#include "model/LUMTRAKStudent.h"
#include "model/LUMTRAKTask.h"

namespace {

using Stack = QLXWinFile3<QLXWinMemSerial>;

// Holds the stack by reference, so the stack must outlive every record read or written through the
// adapter.
class StackStream : public LUMTRAKRecordStream {
public:
    explicit StackStream(Stack& rStack) : r(rStack) {}
    uint32_t ReadBytes(void* p, uint32_t n) override { return r.Read(p, n); }
    void WriteBytes(const void* p, uint32_t n) override { r.Write(p, n); }

private:
    Stack& r;
};

} // namespace

TEST(LUMTRAKRecordStack, CourseRecordsSurviveTheCompressedStream)
{
    TestCourse c(3, {900});
    LUMTRAKHeader header;
    header.hdr.Course.tName.Set(L"Welding");
    c.vTasks[1]->d.tDescription.Set(std::wstring(2048, L'x')); // a long run for the run-length layer

    LUMTRAKStudent::Data sd;
    std::memset(&sd, 0, sizeof(sd));
    sd.tName.Set(L"Ann");
    LUMTRAKStudent student(c, sd, nullptr, 0);
    // The assessments and grades are set up from the course before single ones are addressed, by
    // task key 2 and by assignment element id 900.
    student.AssessInit(c);
    student.GradesInit(c);
    student.Assess(2)->ValueSet(4);
    student.Grade(900)->ValueSet(LUMTRAKGrade::ValueEx());
    LUMTRAKTrain::Data td;
    std::memset(&td, 0, sizeof(td));
    LUMTRAKTrain plan(c, td, nullptr, 0);
    plan.AssessInit(c);
    plan.tPreamble = L"Before";

    Stack w;
    w.Open(TEXT("course"), false);
    // The reading stack sets the same key at the same point, after Open and before the first byte
    // passes through.
    w.KeySet(QLXWinFileKeyCourse);
    StackStream ws(w);
    header.WriteHeader(ws, L"pat", L"");
    for (LUMTRAKTask* p : c.vTasks)
        p->Write(ws);
    student.Write(ws, c);
    plan.Write(ws, c);
    // The end record is nothing but a header, so its stated size is the 8 bytes of the header
    // itself.
    LUMTRAKRecordHeader end{8, LUMTRAKRecordEnd};
    ws.WriteBytes(&end, sizeof(end));
    w.Flush();
    w.Close();
    uint32_t uStored = 0;
    // The block is fetched only after Flush and Close, so that it holds the whole course, and is
    // then detached from the writer because the reading stack takes it over.
    uint8_t* pStored = w.Buffer(uStored);
    w.BufferDetach();

    Stack r;
    r.BufferSet(pStored, uStored);
    r.Open(TEXT("course"), true);
    r.KeySet(QLXWinFileKeyCourse);
    StackStream rs(r);
    LUMTRAKRecordHeader h;
    LUMTRAKHeader back;
    // ReadData consumes only the 8-byte header, and the reader of that kind must then take the
    // rest before the next ReadData. A wrong type stops the test here, since every later read
    // would be out of step.
    ASSERT_EQ(LUMTRAKRecordCourseHeader, LUMTRAKRecord::ReadData(rs, h));
    back.ReadHeader(rs, h);
    ASSERT_EQ(LUMTRAKRecordHeading, LUMTRAKRecord::ReadData(rs, h));
    back.ReadHeading(rs, h);
    EXPECT_EQ(L"Welding", back.hdr.Course.tName.Get());
    EXPECT_EQ(L"pat", back.heading.WindowsId.Get());
    // This course is filled in stream order: the element ids by hand, then the tasks as they
    // arrive. The student and the plan are read against it, so it has to be complete before them.
    TestCourse c2;
    c2.vAsgnIds = {900};
    for (uint32_t i = 0; i < 3; i++) {
        ASSERT_EQ(LUMTRAKRecordTask, LUMTRAKRecord::ReadData(rs, h));
        // The key is passed in by the caller, here the position in the list, which matches the
        // keys 0 to 2 of the tasks written.
        c2.vOwned.emplace_back(LUMTRAKTask::Read(i, rs, h));
        c2.vTasks.push_back(c2.vOwned.back().get());
        // Comparing whole structures byte by byte works because TaskAdd zeroes the data before it
        // sets any field.
        EXPECT_EQ(0, std::memcmp(&c.vTasks[i]->d, &c2.vTasks[i]->d, sizeof(LUMTRAKTask::Data)));
    }
    LUMTRAKRecord::ReadData(rs, h);
    std::unique_ptr<LUMTRAKStudent> pStudent(LUMTRAKStudent::Read(rs, h, c2));
    // The 4 set above comes back as 0x84, which is 4 with bit 0x80 added.
    EXPECT_EQ(0x84u, pStudent->Assess(2)->ValueRaw());
    EXPECT_EQ(0xC0000001u, pStudent->Grade(900)->ValueRaw());
    LUMTRAKRecord::ReadData(rs, h);
    std::unique_ptr<LUMTRAKTrain> pPlan(LUMTRAKTrain::Read(rs, h, c2));
    EXPECT_EQ(L"Before", pPlan->tPreamble);
    EXPECT_EQ(LUMTRAKRecordEnd, LUMTRAKRecord::ReadData(rs, h));
    r.Close();
}

TEST(LUMTRAKRecordStack, CourseFileStream)
{
    QLXTestTempDir dir;
    QLXString tPath = dir / TEXT("course.lum");
    TestCourse c(1);
    LUMTRAKStudSet::Data sd;
    std::memset(&sd, 0, sizeof(sd));
    sd.tCourseId.Set(L"Welding 1");
    LUMTRAKStudSet set(c, sd);
    {
        LUMTRAKFileStream f;
        f.OpenWrite(tPath.c_str());
        LUMTRAKRecordStreamOf<LUMTRAKFileStream> s(f);
        c.vTasks[0]->Write(s);
        set.Write(s);
        // The writer is closed before the same path is opened for reading.
        f.Close();
    }
    LUMTRAKFileStream f;
    f.OpenRead(tPath.c_str());
    LUMTRAKRecordStreamOf<LUMTRAKFileStream> s(f);
    LUMTRAKRecordHeader h;
    ASSERT_EQ(LUMTRAKRecordTask, LUMTRAKRecord::ReadData(s, h));
    std::unique_ptr<LUMTRAKTask> pTask(LUMTRAKTask::Read(0, s, h));
    EXPECT_EQ(L"Task 0", pTask->Description());
    ASSERT_EQ(LUMTRAKRecordStudSet, LUMTRAKRecord::ReadData(s, h));
    std::unique_ptr<LUMTRAKStudSet> pSet(LUMTRAKStudSet::Read(s, h, c));
    EXPECT_EQ(L"Welding 1", pSet->d.tCourseId.Get());
    // No end record: the file ends within the next header.
    try {
        LUMTRAKRecord::ReadData(s, h);
        ADD_FAILURE() << "read past the end";
    } catch (QLXFatalError* pError) {
        // The error is thrown as a pointer, so whoever catches it has to delete it.
        std::unique_ptr<QLXFatalError> p(pError);
        EXPECT_EQ(L"LUMTRAKRecord::ReadData()", QLXStringToW(pError->Location()));
        // Position 0 means the message starts with this text; the code printed after it is left
        // open.
        EXPECT_EQ(0u, QLXStringToW(pError->Message()).find(L"Unable to read data: "));
        EXPECT_NE(0u, pError->Code()) << "a short read is never error 0";
    }
    f.Close();
}
