; Per-user installer of Kelvora: no elevation, installs under the user's local programs folder,
; a Start menu shortcut and, optionally, a shortcut in the user's Startup folder. Uninstalling
; removes the program and its shortcuts but never the user's profiles in %APPDATA%\Kelvora.
;
; makensis -DVERSION=1.1.4 -DSTAGE=<folder with kelvora.exe, KelvoraReadme.html, LICENSE>
;          -DOUTFILE=<installer.exe> kelvora.nsi

Unicode true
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

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvora"

Name "Kelvora"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kelvora"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Kelvora"
VIAddVersionKey "FileDescription" "Kelvora installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Kelvora developers"

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Kelvora" SecProgram
  SectionIn RO
  SetShellVarContext current
  ; A running Kelvora holds kelvora.exe open; the installer replaces it only when it has quit.
  SetOutPath "$INSTDIR"
  File "${STAGE}\kelvora.exe"
  File "${STAGE}\KelvoraReadme.html"
  File "${STAGE}\LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Kelvora.lnk" "$INSTDIR\kelvora.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kelvora"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kelvora developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvora.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Start with Windows" SecStartup
  SetShellVarContext current
  CreateShortcut "$SMSTARTUP\Kelvora.lnk" "$INSTDIR\kelvora.exe"
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMSTARTUP\Kelvora.lnk"
  Delete "$SMPROGRAMS\Kelvora.lnk"
  Delete "$INSTDIR\kelvora.exe"
  Delete "$INSTDIR\KelvoraReadme.html"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The profiles in $APPDATA\Kelvora belong to the user and stay.
SectionEnd
