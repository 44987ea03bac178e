package com.quarnell.ombrisk3d
{
	public class MyScene
	{
		public function MyScene()
		{
		}
			
			//
			// SURFACE
			//
			
			public static const FLOOR:uint = 0x2;
			
			//
			// TEXTURE
			//
			
			public static const W_RFEL:uint = 0x5;
			
			//
			// GEOMETRY
			//
			
			public static const BOX_1:uint = 0xa;
			public static const FLOOR_1:uint = 0xc;
			public static const BOX_1_1:uint = 0x10001;
			public static const BOX_1_2:uint = 0x11170;
			
			//
			// GROUP
			//
			
			public static const _3D_TEXT:uint = 0xffffffff;
			
			//
			// CAMERA
			//
			
			public static const _:uint = 0x1;
			public static const __1:uint = 0x7;
			
			//
			// LIGHT
			//
			
	}
}
