// The effects program's machine code is only as right as its encodings, and a slip in a form the
// generator rarely emits (a high register, a 16-bit store, an index) would pass every sound test
// that happens not to reach it. Each form is decoded by the system's disassembler and read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "console/sound/x64_assembler.h"
#include "tests/support/run_program.h"

namespace nemrecomp::sound::x64 {
namespace {

// An entry must emit exactly one instruction. Entries are matched with the disassembly by position
// alone, so one that emitted two would shift every later comparison.
struct Form {
  std::function<void(Assembler&)> emit;
  const char* reads;  // as the disassembler prints it, blanks squeezed to one
};

// One instruction a line, the blanks between mnemonic and operands squeezed.
std::vector<std::string> Disassembled(const std::vector<u8>& code) {
  // The process id keeps test processes running at the same time off each other's files. Calls
  // within one process share the names, so they must not overlap.
  const std::string dir = testing::TempDir(), stem = dir + "x64-forms-" + std::to_string(::getpid());
  {
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before objdump opens it.
    std::ofstream(stem + ".bin", std::ios::binary).write(reinterpret_cast<const char*>(code.data()), code.size());
  }
  // A raw binary has no header or sections, so the format and machine must be given, and -D is
  // needed to have plain data decoded as code. Addresses count from 0, which is why jump targets
  // read as offsets into the code.
  const pid_t pid = SpawnProgram({"/usr/bin/objdump", "-D", "-b", "binary", "-m", "i386:x86-64", "-M", "intel",
                                  stem + ".bin"},
                                 stem + ".err", "", {}, stem + ".txt");
  // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a function
  // that returns a vector.
  EXPECT_GT(pid, 0);
  if (pid > 0) {
    EXPECT_EQ(WaitProgram(pid), 0) << Slurp(stem + ".err");
  }
  std::vector<std::string> out;
  // "   4:\t8b 43 08 \tmov    eax,DWORD PTR [rbx+0x8]": the text after the second tab.
  static const std::regex line(R"(^\s*[0-9a-f]+:\t[0-9a-f ]+\t(.*)$)");
  for (const std::string& l : Lines(Slurp(stem + ".txt"))) {
    std::smatch m;
    // This drops objdump's headings and also the continuation lines of long instructions. It
    // prints seven bytes a row, so an 8-byte instruction spills its last byte onto a row with no
    // second tab, and the instruction still counts once.
    if (!std::regex_match(l, m, line)) continue;
    out.push_back(std::regex_replace(m[1].str(), std::regex(R"(\s+)"), " "));
  }
  for (const char* ext : {".bin", ".err", ".txt"}) ::unlink((stem + ext).c_str());
  return out;
}

TEST(X64Assembler, EveryFormDecodesAsMeant) {
  // A memory operand is base, displacement, then optionally an index and its shift: {rbp, 1, rcx,
  // 2} reads [rbp+rcx*4+0x1]. Several registers are picked for their encoding rules: rsp and r12
  // as a base need a SIB byte, rbp and r13 a displacement even when it is 0, and dil a REX prefix,
  // without which the same number means bh. [rax+0x0] also pins that a zero displacement is
  // written out where it could be left off, so shortening that form changes the expected text.
  const std::vector<Form> forms = {
      {[](Assembler& a) { a.Load(k32, rax, {rbx, 8}); }, "mov eax,DWORD PTR [rbx+0x8]"},
      {[](Assembler& a) { a.Load(k32, r9, {r12, 0x100}); }, "mov r9d,DWORD PTR [r12+0x100]"},
      {[](Assembler& a) { a.Load(k8, rax, {rbp, 1, rcx, 2}); }, "mov al,BYTE PTR [rbp+rcx*4+0x1]"},
      {[](Assembler& a) { a.Load(k64, r14, {rsp, -8}); }, "mov r14,QWORD PTR [rsp-0x8]"},
      {[](Assembler& a) { a.Store(k8, {rsi, -4}, rdi); }, "mov BYTE PTR [rsi-0x4],dil"},
      {[](Assembler& a) { a.Store(k16, {r13, 2}, r10); }, "mov WORD PTR [r13+0x2],r10w"},
      {[](Assembler& a) { a.Store(k16, {rax, 0, r15, 1}, rdx); }, "mov WORD PTR [rax+r15*2+0x0],dx"},
      {[](Assembler& a) { a.Store(k64, {rsp, 16}, rcx); }, "mov QWORD PTR [rsp+0x10],rcx"},
      {[](Assembler& a) { a.StoreImm8({r8, 0x80, rdx, 1}, 7); }, "mov BYTE PTR [r8+rdx*2+0x80],0x7"},
      {[](Assembler& a) { a.LoadZx16(r11, {rdi, -2, r14, 3}); }, "movzx r11d,WORD PTR [rdi+r14*8-0x2]"},
      {[](Assembler& a) { a.LoadZx8(rax, {rax, 0}); }, "movzx eax,BYTE PTR [rax+0x0]"},
      {[](Assembler& a) { a.LoadSx16(rdx, {r15, 0x7F}); }, "movsx edx,WORD PTR [r15+0x7f]"},
      {[](Assembler& a) { a.Lea(rcx, {rdx, 3, rsi, 1}); }, "lea ecx,[rdx+rsi*2+0x3]"},
      {[](Assembler& a) { a.Lea64(r8, {rsp, 0x1000}); }, "lea r8,[rsp+0x1000]"},
      {[](Assembler& a) { a.ArithMem(kAdd, r10, {rcx, 4}); }, "add r10d,DWORD PTR [rcx+0x4]"},
      {[](Assembler& a) { a.ArithMem(kCmp, rax, {r13, 0}); }, "cmp eax,DWORD PTR [r13+0x0]"},
      {[](Assembler& a) { a.Mov(r12, rbx); }, "mov r12d,ebx"},
      {[](Assembler& a) { a.Mov64(rdi, r15); }, "mov rdi,r15"},
      {[](Assembler& a) { a.MovImm(r9, 0x12345678); }, "mov r9d,0x12345678"},
      {[](Assembler& a) { a.MovImm(rax, 5); }, "mov eax,0x5"},
      {[](Assembler& a) { a.Arith(kAdd, rcx, r11); }, "add ecx,r11d"},
      {[](Assembler& a) { a.Arith(kSub, r8, rax); }, "sub r8d,eax"},
      {[](Assembler& a) { a.Arith(kXor, r13, r13); }, "xor r13d,r13d"},
      {[](Assembler& a) { a.ArithImm(kAnd, r14, 0x7F); }, "and r14d,0x7f"},
      {[](Assembler& a) { a.ArithImm(kOr, rax, 0x1000); }, "or eax,0x1000"},
      {[](Assembler& a) { a.ArithImm(kCmp, r15, 0xFFFFFFFF); }, "cmp r15d,0xffffffff"},
      {[](Assembler& a) { a.Test(r9, rcx); }, "test r9d,ecx"},
      {[](Assembler& a) { a.TestImm(rdx, 0x3FFFFFF); }, "test edx,0x3ffffff"},
      {[](Assembler& a) { a.Test64(r8, rax); }, "test r8,rax"},
      {[](Assembler& a) { a.Shl(r10, 6); }, "shl r10d,0x6"},
      {[](Assembler& a) { a.Shr(rax, 1); }, "shr eax,0x1"},
      {[](Assembler& a) { a.Sar(r13, 31); }, "sar r13d,0x1f"},
      {[](Assembler& a) { a.Sar64(rdx, 12); }, "sar rdx,0xc"},
      {[](Assembler& a) { a.Rol16(r9, 8); }, "rol r9w,0x8"},
      {[](Assembler& a) { a.SarCl(rbx); }, "sar ebx,cl"},
      {[](Assembler& a) { a.Neg(r11); }, "neg r11d"},
      {[](Assembler& a) { a.Inc(rax); }, "inc eax"},
      {[](Assembler& a) { a.Dec(r12); }, "dec r12d"},
      {[](Assembler& a) { a.Movsxd(rax, r9); }, "movsxd rax,r9d"},
      {[](Assembler& a) { a.Imul64(r14, rdx); }, "imul r14,rdx"},
      {[](Assembler& a) { a.Imul64Mem(rbx, {r13, 0x100, rax, 3}); }, "imul rbx,QWORD PTR [r13+rax*8+0x100]"},
      {[](Assembler& a) { a.Imul64Mem(r9, {rdi, -8}); }, "imul r9,QWORD PTR [rdi-0x8]"},
      {[](Assembler& a) { a.Shr64(rsi, 40); }, "shr rsi,0x28"},
      {[](Assembler& a) { a.Shr64(r13, 48); }, "shr r13,0x30"},
      {[](Assembler& a) { a.Cmov(kLess, r8, rax); }, "cmovl r8d,eax"},
      {[](Assembler& a) { a.Cmov(kAboveEqual, rcx, r15); }, "cmovae ecx,r15d"},
      {[](Assembler& a) { a.Bsr(r10, rbx); }, "bsr r10d,ebx"},
      {[](Assembler& a) { a.Xchg(rax, r9); }, "xchg r9d,eax"},
      {[](Assembler& a) { a.Push(rbx); }, "push rbx"},
      {[](Assembler& a) { a.Push(r13); }, "push r13"},
      {[](Assembler& a) { a.Pop(r13); }, "pop r13"},
      {[](Assembler& a) { a.JmpReg(r11); }, "jmp r11"},
      {[](Assembler& a) { a.Ret(); }, "ret"},
  };
  Assembler a;
  // All forms go into one buffer, so an instruction of the wrong length can garble those after it.
  // Look at the first mismatch before the later ones.
  for (const Form& f : forms) f.emit(a);
  std::vector<std::string> want;
  for (const Form& f : forms) want.push_back(f.reads);
  EXPECT_EQ(Disassembled(a.Bytes()), want);
}

// Jumps and the rip-relative forms land where they are aimed, forwards and backwards.
TEST(X64Assembler, RelativeFormsReachTheirTargets) {
  Assembler a;
  const Assembler::Label back = a.NewLabel(), ahead = a.NewLabel();
  a.Bind(back);                  // 0x0
  a.Ret();                       // 0x0: 1 byte
  // The label is still unbound here, so the distance can only be filled in later. The long form
  // with a 32-bit displacement is expected although the target is near: 0x36 - 0x7 = 0x2f.
  a.J(kNotEqual, ahead);         // 0x1: 6 bytes
  a.Jmp(back);                   // 0x7: 5 bytes
  a.Call(ahead);                 // 0xc: 5 bytes
  // The number is an offset from the start of the code, not a displacement. The displacement
  // counts from the end of the instruction: 0 - 0x19 = -0x19, printed as 0xffffffffffffffe7.
  a.Imul64Rip(r10, 0);           // 0x11: 8 bytes
  a.Store16Rip(2, r9);           // 0x19: 8 bytes
  // One byte shorter than the store above, since ax needs no REX prefix. The displacement must
  // follow the actual length: 4 - 0x28 = -0x24.
  a.Store16Rip(4, rax);          // 0x21: 7 bytes
  a.Lea64Rip(r13, 1);            // 0x28: 7 bytes
  // The target lies past the last byte emitted, at 0x36, and gives the one positive rip
  // displacement: 0x40 - 0x36 = 0xa.
  a.Lea64Rip(rax, 0x40);         // 0x2f: 7 bytes
  a.Bind(ahead);                 // 0x36
  a.Ret();
  // Must come before the bytes are read, and stops the test on failure, as the jumps would have no
  // meaningful distances to compare.
  ASSERT_TRUE(a.Resolve());
  const std::vector<std::string> read = Disassembled(a.Bytes());
  const std::vector<std::string> want = {
      "ret", "jne 0x36", "jmp 0x0", "call 0x36", "imul r10,QWORD PTR [rip+0xffffffffffffffe7] # 0x0",
      "mov WORD PTR [rip+0xffffffffffffffe1],r9w # 0x2", "mov WORD PTR [rip+0xffffffffffffffdc],ax # 0x4",
      "lea r13,[rip+0xffffffffffffffd2] # 0x1", "lea rax,[rip+0xa] # 0x40", "ret"};
  EXPECT_EQ(read, want);
  Assembler unbound;
  // Nothing keeps this label, so it can never be bound, and Resolve has to report that by
  // returning false.
  unbound.Jmp(unbound.NewLabel());
  EXPECT_FALSE(unbound.Resolve());
}

}  // namespace
}  // namespace nemrecomp::sound::x64
