// The members both Direct3D driver classes declare alike: included inside the public part of
// CD3D8Driver and CD3D9Driver, after their aliases D3DObject, D3DDevice, D3DSurface and D3DCaps
// of their API's types. It ends in the private part, where each class adds its own state.

  // Loads Direct3D and makes the device on parameters.windowHandle. False, logged, on failure.
  bool initDriver(const SQuarlCreationParameters& parameters);

  // --- IDeviceVideoDriver
  u32 getDriverType() const override;
  // The common step, then a device reset (the back buffer follows the window).
  void onResize(const dimension2d<u32>& size) override;

  // --- IVideoDriver: frames and presentation (each API's Driver file and D3DDriver.inl)
  // windowId overrides the window Present shows in; sourceRect (kept by pointer until
  // endScene) is the part of the back buffer shown.
  bool beginScene(bool clearBackBuffer, bool clearZBuffer, SColor color, void* windowId,
                  const recti* sourceRect) override;
  bool endScene() override;
  bool hasFeature(s32 feature) const override;
  ITexture* createTextureFromImage(CImage* image) override;
  // Direct3D 8 makes it in the back buffer's format; Direct3D 9 in the format asked for (0 to 4
  // the image formats, 5 to 10 the float formats, 12 the back buffer's).
  ITexture* createRenderTargetTexture(const dimension2d<u32>& size, ColorFormat format) override;
  bool setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer, SColor color) override;
  void setViewPort(const recti& area) override;
  recti getViewPort() const override;
  dimension2d<u32> getCurrentRenderTargetSize() const override;
  const wchar* getName() const override;
  u32 getPrimitiveLimit() const override;
  IShaderMaterialServices* getShaderMaterialServices() override;
  // A shader material from this API's shader assembly (a null text: no program of that kind),
  // registered after the built-in types; -1 when a program fails.
  s32 createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderConstantCallback* callback,
                              s32 baseMaterial, s32 userData) override;
  void clearZBuffer() override;
  // The front buffer's part under the window, as an A8R8G8B8 image.
  CImage* takeScreenshot() override;
  // --- IVideoDriver: states, modes, lights, fog, clipping (D3DRenderStates.inl, through each
  // API's RenderStates file)
  bool set3DRenderStates() override;
  bool set2DRenderStates() override;
  void setTransform(TransformState state, const matrix4& matrix) override;
  void setMaterial(const SMaterial& material) override;
  void setFog(SColor color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog, bool rangeFog) override;
  void removeAllLights() override;
  s32 addLight(const SLight& light) override;
  u32 getLightLimit() const override;
  void setLightEnabled(u32 index, bool enabled) override;
  void setTextureCreationFlag(u32 flag, bool enabled) override;
  bool setClipPlane(u32 index, const SPlane& plane, bool enable) override;
  void enableClipPlane(u32 index, bool enable) override;
  void setScissorRect(const recti& area) override;
  void enableScissor(bool enable) override;
  void setAmbientLight(const SColorf& color) override;

  // --- IVideoDriver: drawing (D3DDriverDraw.inl, through each API's DriverDraw file)
  void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                               VertexType vertexType, IndexType indexType, PrimitiveType primitiveType) override;
  // Stretched: drawn in the 2D material mode, in pixel positions; clip and alpha channel unused.
  void draw2DImage(ITexture* texture, const recti& destRect, const recti& sourceRect, const recti* clipRect,
                   const SColor* colors, bool useAlphaChannelOfTexture) override;
  void draw2DImage(ITexture* texture, const vector2d<s32>& destPos, const recti& sourceRect, const recti* clipRect,
                   SColor color, bool useAlphaChannelOfTexture) override;
  using CNullVideoDriver::draw2DImage;
  void draw2DRectangle(const recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft, SColor lowerRight,
                       const recti* clipRect) override;
  using CNullVideoDriver::draw2DRectangle;
  void draw2DLine(const vector2d<s32>& start, const vector2d<s32>& end, SColor color) override;
  void drawPixel(u32 x, u32 y, SColor color) override;
  void drawShadowVolume(const vector3df* triangles, s32 vertexCount, bool zFail) override;
  void drawShadowOverlay(bool clearStencilBuffer, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                         SColor lowerRight) override;
  // The driver's addition: a line in 3D space, drawn in the 3D mode.
  virtual void draw3DLine(const vector3df& start, const vector3df& end, SColor color);

  // --- IMaterialRendererServices
  // The material's colours, flags, depth mode and layer filters: what differs from
  // lastMaterial, or everything with reset (the colour material only when it differs).
  void applyBaseStates(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates) override;
  void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
  bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
  void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
  bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;
  IVideoDriver* getVideoDriver() override;

  // --- for the renderers, the textures and the tests
  // Binds texture (null: none) on a stage; false for a texture of another driver.
  bool setActiveTexture(u32 stage, ITexture* texture);
  // Resets the device with the stored present parameters.
  bool resetDevice();
  // The fixed 2D state set of the positioned image draw.
  void enter2DMode(bool alpha, bool texture, bool alphaChannel);
  void enterStencilFillMode(bool alpha);
  void enterShadowVolumeMode(bool zFail);
  void setVertexType(s32 vertexType);
  // Before another material's states or a fixed state set: a vertex program the last material
  // kept on the device gives way to the recorded vertex layout.
  void dropVertexProgram();

  // --- the set-up steps both drivers' initDriver and resetDevice share (D3DDriver.inl)
  // Makes the device on the present parameters, reads its capabilities and sends the first
  // vertex layout; false, logged, without a device.
  bool openDevice(bool highPrecisionFPU);
  // Fog, the exposed handles, the material renderers and the device's texture and clip limits.
  void prepareDevice();
  // After a successful Reset: no stage texture, every state sent again.
  void restoreAfterReset();
  // Present's source rectangle from beginScene's, in source (null without one).
  const RECT* presentSource(RECT& source) const;

  D3DDevice* getDevice() const { return device; }
  D3DObject* getDirect3D() const { return direct3D; }
  const D3DPRESENT_PARAMETERS& getPresentParameters() const { return presentParameters; }
  const D3DCaps& getCaps() const { return caps; }
  D3DRenderMode getRenderMode() const { return renderMode; }
  bool isDeviceLost() const { return deviceLost; }
  bool hasStencilBuffer() const { return stencilBuffer; }
  s32 getLastVertexType() const { return lastVertexType; }
  const SMaterial& getMaterial() const { return material; }
  const SMaterial& getLastMaterial() const { return lastMaterial; }
  static const matrix4& getSphereMapMatrix();

private:
  void createMaterialRenderers();
  IMaterialRenderer* rendererOf(s32 materialType) const;
  // The 2D projection of the current render target (pixel positions on pixel centres).
  void load2DTransforms();
  // Unbinds stage 0 when a texture is bound there.
  void unbindStage0();
  // DrawIndexedPrimitiveUP of one quad of four vertices.
  void drawQuad(const void* vertices, UINT stride);

  D3DRenderMode renderMode;
  D3DPRESENT_PARAMETERS presentParameters;
  SMaterial material;
  SMaterial lastMaterial;
  bool resetRenderStates;
  bool stencilBuffer;
  ITexture* currentTextures[kMaxTextureLayers];
  HMODULE library;
  D3DObject* direct3D;
  D3DDevice* device;
  D3DSurface* previousRenderTarget;
  dimension2d<u32> renderTargetSize;
  HWND presentWindow;
  const recti* presentSourceRect;
  D3DCaps caps;
  s32 lastVertexType;
  u32 textureUnits;
  u32 userClipPlanes;
  f32 maxLightRange;
  s32 lastLightIndex;
  bool deviceLost;
  SColorf ambientLight;
  recti scissorRect;
  HWND window;
  // Whether the device holds enter2DMode's identity transforms, which the 2D material mode
  // must replace with its pixel projection before it draws.
  bool fixed2DTransforms = false;
