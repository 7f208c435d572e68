// The members both Direct3D driver classes declare alike, all in the engine's own types:
// included inside the public part of CD3D8Driver and CD3D9Driver.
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
