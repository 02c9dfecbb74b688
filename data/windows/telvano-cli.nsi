; The Windows installer of telvano-cli, made by scripts/package.sh --windows:
;   makensis -DVERSION=1.1.0 -DSTAGE=<folder> -DOUTFILE=<setup.exe> telvano-cli.nsi
; STAGE holds what is installed: telvano-cli.exe, LICENSE.txt, README.txt.
;
; It installs into Program Files\Telvano, registers its uninstaller, and adds
; the folder to the user's PATH when asked: the "Add to PATH" component in the
; window, or /ADDTOPATH on the command line (also with /S, silent). The
; uninstaller removes the files, the folder, its registration and the PATH
; entry it made.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE must be defined"
!endif

!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"
!include "x64.nsh"

!define PRODUCT "Telvano command line"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\telvano-cli"
!define ENV_KEY "Environment"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Telvano"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

LicenseData "${STAGE}\LICENSE.txt"
Page license
Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "telvano-cli" SecProgram
  SectionIn RO
  SetRegView 64
  SetOutPath "$INSTDIR"
  File "${STAGE}\telvano-cli.exe"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Telvano developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Unticked unless asked for: a program on the PATH is a change to the user's
; whole environment.
Section /o "Add to PATH" SecPath
  ReadRegStr $0 HKCU "${ENV_KEY}" "Path"
  Push "$0"
  Push "$INSTDIR"
  Call PathHasEntry
  Pop $1
  ${If} $1 == 0
    ${If} $0 == ""
      StrCpy $0 "$INSTDIR"
    ${Else}
      StrCpy $0 "$0;$INSTDIR"
    ${EndIf}
    WriteRegExpandStr HKCU "${ENV_KEY}" "Path" "$0"
    ; Remembered, so that the uninstaller takes away only what was added.
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "AddedToPath" 1
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
  ${EndIf}
SectionEnd

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "This program needs a 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} "$0" "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

; Stack in: the PATH value, then the folder. Stack out: 1 when the folder is
; one of the value's ;-separated entries (letter case aside), else 0.
Function PathHasEntry
  Exch $R1  ; folder
  Exch
  Exch $R0  ; PATH
  Push $R2
  Push $R3
  StrCpy $R3 0
  ${Do}
    ${If} $R0 == ""
      ${Break}
    ${EndIf}
    ; $R2: the first entry; $R0: the rest after its separator.
    StrCpy $R2 ""
    ${Do}
      StrCpy $1 $R0 1
      StrCpy $R0 $R0 "" 1
      ${If} $1 == ";"
      ${OrIf} $1 == ""
        ${Break}
      ${EndIf}
      StrCpy $R2 "$R2$1"
    ${Loop}
    ${If} $R2 == $R1
      StrCpy $R3 1
      ${Break}
    ${EndIf}
  ${Loop}
  StrCpy $R0 $R3
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

; Stack in: the PATH value, then the folder. Stack out: the value without
; that entry (every occurrence), the other entries in their order.
Function un.PathWithoutEntry
  Exch $R1  ; folder
  Exch
  Exch $R0  ; PATH
  Push $R2
  Push $R3
  StrCpy $R3 ""
  ${Do}
    ${If} $R0 == ""
      ${Break}
    ${EndIf}
    StrCpy $R2 ""
    ${Do}
      StrCpy $1 $R0 1
      StrCpy $R0 $R0 "" 1
      ${If} $1 == ";"
      ${OrIf} $1 == ""
        ${Break}
      ${EndIf}
      StrCpy $R2 "$R2$1"
    ${Loop}
    ${If} $R2 != $R1
    ${AndIf} $R2 != ""
      ${If} $R3 == ""
        StrCpy $R3 "$R2"
      ${Else}
        StrCpy $R3 "$R3;$R2"
      ${EndIf}
    ${EndIf}
  ${Loop}
  StrCpy $R0 $R3
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $2 HKLM "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $2 == 1
    ReadRegStr $0 HKCU "${ENV_KEY}" "Path"
    Push "$0"
    Push "$INSTDIR"
    Call un.PathWithoutEntry
    Pop $0
    ${If} $0 == ""
      DeleteRegValue HKCU "${ENV_KEY}" "Path"
    ${Else}
      WriteRegExpandStr HKCU "${ENV_KEY}" "Path" "$0"
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The folder goes last: its going tells a waiting script that all is done.
  Delete "$INSTDIR\telvano-cli.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
