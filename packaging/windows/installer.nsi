; Cometfall's installer for 64-bit Windows, made by tools/windows/build.sh:
;   makensis -DVERSION=<x.y.z> -DSTAGE=<folder with the game's files>
;            -DFILES=<their list> -DICON=<cometfall.ico> -DSIZE_KB=<installed size>
;            -DOUTFILE=<setup.exe>
; The list (the macros INSTALL_FILES and REMOVE_FILES) names every file of
; the staged folder, as the zip holds it.
; It installs the game (with the licences of what is linked into it, in
; licences\) in Program Files, puts a shortcut in the Start Menu
; that starts it in its own folder (where it loads its images from), an
; uninstaller, and an entry in Windows' list of installed programs. /S installs
; and uninstalls silently.

Unicode true
; A 64-bit installer: the default stub is 32-bit, which 64-bit Wine (and a
; Windows without its 32-bit layer) cannot run.
Target amd64-unicode
SetCompressor /SOLID lzma
; The files' own times are not stored: the installer is then the same bytes
; whenever it is built from the same files.
SetDateSave off

!include "MUI2.nsh"
!include "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Cometfall"

Name "Cometfall ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Cometfall"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

; No licence has been chosen, so the version information names no
; LegalCopyright; only makensis's warning about that one key is lowered.
!pragma warning disable 9100
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Cometfall"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Cometfall ${VERSION} installer"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\cometfall.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Cometfall"
  SetRegView 64
  SetShellVarContext all
  !insertmacro INSTALL_FILES
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut's working folder is the output path set above: the game's own.
  CreateShortcut "$SMPROGRAMS\Cometfall.lnk" "$INSTDIR\cometfall.exe" "" "$INSTDIR\cometfall.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Cometfall"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\cometfall.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$SMPROGRAMS\Cometfall.lnk"
  !insertmacro REMOVE_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
