/* The trampolines of LazyLibraries.h, for x86-64 (System V). Each listed function is defined here as
   a jump through its entry; an empty entry sends the call to hop_lazy_first_call, which keeps every
   argument register, asks hop_lazy_resolve (LazyLibraries.cpp) for the address, restores the
   registers and jumps on, so the library's function runs as if called directly. The symbols are
   hidden: each program or shared library carries its own and exports none. */

#include "LazyLibraries.h"

#define HOP_LAZY(library, name)                                        \
    .section hop_lazy_entries, "aw", @progbits;                         \
    .balign 64;                                                         \
hop_lazy_entry_##name:                                                  \
    .quad 0;                                                            \
    .long library;                                                      \
    .asciz #name;                                                       \
    .if . - hop_lazy_entry_##name > 64; .error "name too long"; .endif; \
    .balign 64;                                                         \
    .text;                                                              \
    .p2align 4;                                                         \
    .globl name;                                                        \
    .hidden name;                                                       \
    .type name, @function;                                              \
name:                                                                   \
    movq hop_lazy_entry_##name(%rip), %r11;                             \
    testq %r11, %r11;                                                   \
    jz 1f;                                                              \
    jmpq *%r11;                                                         \
1:  leaq hop_lazy_entry_##name(%rip), %r11;                             \
    jmp hop_lazy_first_call;                                            \
    .size name, . - name;

    .text
    .p2align 4
    .type hop_lazy_first_call, @function
/* r11: the entry. On entry the stack is 8 off 16-byte alignment, as at any function's start. */
hop_lazy_first_call:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax /* a variadic call's count of vector registers */
    subq $136, %rsp /* xmm0-7, and back to 16-byte alignment */
    movdqa %xmm0, 0(%rsp)
    movdqa %xmm1, 16(%rsp)
    movdqa %xmm2, 32(%rsp)
    movdqa %xmm3, 48(%rsp)
    movdqa %xmm4, 64(%rsp)
    movdqa %xmm5, 80(%rsp)
    movdqa %xmm6, 96(%rsp)
    movdqa %xmm7, 112(%rsp)
    movq %r11, %rdi
    call hop_lazy_resolve
    movq %rax, %r11
    movdqa 0(%rsp), %xmm0
    movdqa 16(%rsp), %xmm1
    movdqa 32(%rsp), %xmm2
    movdqa 48(%rsp), %xmm3
    movdqa 64(%rsp), %xmm4
    movdqa 80(%rsp), %xmm5
    movdqa 96(%rsp), %xmm6
    movdqa 112(%rsp), %xmm7
    addq $136, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rbp
    .cfi_def_cfa %rsp, 8
    jmpq *%r11
    .cfi_endproc
    .size hop_lazy_first_call, . - hop_lazy_first_call

#include "LazySymbols.inc"

    .section .note.GNU-stack, "", @progbits
