; Per-user installer of Kelvora: no elevation, installs under the user's local programs folder,
; a Start menu shortcut and, optionally, a shortcut in the user's Startup folder. Uninstalling
; removes the program and its shortcuts but never the user's profiles in %APPDATA%\Kelvora.
;
; makensis -DVERSION=1.1.4 -DSTAGE=<folder with kelvora.exe, KelvoraReadme.html, LICENSE>
;          -DOUTFILE=<installer.exe> kelvora.nsi
;
; Command line of the installer: /S installs silently; /STARTUP selects "Start with Windows"
; (a silent install keeps the choice of an earlier install otherwise); /D=<folder>, last,
; installs elsewhere. The uninstaller takes /S.

Unicode true
; kelvora.exe is 64-bit only; a 64-bit installer also runs where 32-bit programs cannot.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef STAGE
  !error "STAGE is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "kelvora-${VERSION}-setup.exe"
!endif

; Signing (scripts/package.sh --sign): SIGN_SCRIPT signs the file it is given in place, here the
; uninstaller before it is packed, then the installer. The check of a signed release (package.sh
; --check-signed) takes the uninstaller as packed (EXPORT_UNINSTALLER), or packs a given one
; (PACK_UNINSTALLER).
!ifdef SIGN_SCRIPT
  !uninstfinalize `bash "${SIGN_SCRIPT}" "%1"` = 0
  !finalize `bash "${SIGN_SCRIPT}" "%1"` = 0
!endif
!ifdef EXPORT_UNINSTALLER
  !uninstfinalize `cp "%1" "${EXPORT_UNINSTALLER}"` = 0
!endif
!ifdef PACK_UNINSTALLER
  !uninstfinalize `cp "${PACK_UNINSTALLER}" "%1"` = 0
!endif

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"
!include "WinMessages.nsh"
!include "Win\WinNT.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvora"
!define PANEL_CLASS "KelvoraPanel"
; The identifier of File > Quit in the panel's menu bar.
!define QUIT_MENU_ITEM 2

Name "Kelvora"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kelvora"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show
BrandingText "Kelvora ${VERSION}"

Var ClosedRunning

!define MUI_ICON "..\resources\kelvora.ico"
!define MUI_UNICON "..\resources\kelvora.ico"
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\kelvora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Kelvora now"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Kelvora"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Kelvora installer"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2026 Kelvora developers"

; A running Kelvora keeps kelvora.exe open, so it could be neither replaced nor removed: it is
; asked to quit through its own File > Quit, and waited for. There is one per log-on.
!macro CloseRunningKelvora
  StrCpy $ClosedRunning 0
  FindWindow $0 "${PANEL_CLASS}"
  ${If} $0 <> 0
    DetailPrint "Quitting the running Kelvora"
    System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1)"
    System::Call "kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r2"
    System::Call "user32::PostMessageW(p r0, i ${WM_COMMAND}, p ${QUIT_MENU_ITEM}, p 0)"
    ${If} $2 P<> 0
      System::Call "kernel32::WaitForSingleObject(p r2, i 30000)"
      System::Call "kernel32::CloseHandle(p r2)"
    ${EndIf}
    StrCpy $ClosedRunning 1
  ${EndIf}
!macroend

Section "Kelvora" SecProgram
  SectionIn RO
  SetShellVarContext current
  !insertmacro CloseRunningKelvora
  SetOutPath "$INSTDIR"
  File "${STAGE}\kelvora.exe"
  File "${STAGE}\KelvoraReadme.html"
  File "${STAGE}\LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Kelvora.lnk" "$INSTDIR\kelvora.exe" "" "$INSTDIR\kelvora.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kelvora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kelvora developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvora.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Start with Windows" SecStartup
  SetShellVarContext current
  CreateShortcut "$SMSTARTUP\Kelvora.lnk" "$INSTDIR\kelvora.exe" "" "$INSTDIR\kelvora.exe" 0
SectionEnd

; An unticked "Start with Windows" takes back the shortcut of an earlier install.
Section "-Startup choice"
  SetShellVarContext current
  ${IfNot} ${SectionIsSelected} ${SecStartup}
    Delete "$SMSTARTUP\Kelvora.lnk"
  ${EndIf}
  ; A silent update brings back the Kelvora it had to quit; otherwise the finish page offers it.
  ${If} ${Silent}
  ${AndIf} $ClosedRunning = 1
    Exec '"$INSTDIR\kelvora.exe"'
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Kelvora, its help document and a Start menu shortcut."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecStartup} "Starts Kelvora in the notification area when you sign in to Windows."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  SetShellVarContext current
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/STARTUP" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecStartup}
  ${ElseIf} ${FileExists} "$SMSTARTUP\Kelvora.lnk"
    !insertmacro SelectSection ${SecStartup}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  !insertmacro CloseRunningKelvora
  Delete "$SMSTARTUP\Kelvora.lnk"
  Delete "$SMPROGRAMS\Kelvora.lnk"
  Delete "$INSTDIR\kelvora.exe"
  Delete "$INSTDIR\KelvoraReadme.html"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: the folder may hold files of the user's own.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The profiles in $APPDATA\Kelvora belong to the user and stay.
SectionEnd
